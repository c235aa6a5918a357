#pragma once
// The program's command line: serving, adding a competition, seeding a database. Each
// returns the process's exit status (0 done, 1 failed, 2 bad arguments) after one line on
// standard error saying why. docs/server.md lists the options.

#include <string>
#include <vector>

namespace server {

int runCommand(const std::vector<std::string>& args);

}  // namespace server
