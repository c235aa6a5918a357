// frostvale-server: the game's server. docs/server.md describes its calls, rules and commands.
//
//   frostvale-server --db sqlite:PATH|postgresql:CONNINFO --listen HOST:PORT [options]
//   frostvale-server --db ... competition add --track N --name TEXT [...]
//   frostvale-server --db ... seed [--runs FILE]

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "server/Commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return server::runCommand(args);
}
