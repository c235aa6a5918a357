#pragma once
// The game's own server program (frostvale-server, built from server/) run for a test: a
// child process on an ephemeral loopback port with a fresh SQLite database in a temporary
// folder, with the cheap password cost so that accounts are made quickly. The destructor
// stops it (SIGTERM, then waits for it).
//
//   testsupport::ReferenceServer server;
//   ASSERT_TRUE(server.running()) << server.error();
//   game::RequestBase::setServerRoot(server.root());
//
// Main thread (the test's); one process per object.

#include <sys/types.h>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace testsupport {

class ReferenceServer {
public:
    /// Starts the program and waits (10 s at most) for its "listening on" line.
    ReferenceServer();
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    bool running() const { return port_ > 0; }
    /// Why it is not running.
    const std::string& error() const { return error_; }
    /// "http://127.0.0.1:<port>": what the game's --server takes.
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }
    /// Runs the program once more on the same database with these arguments after --db (e.g.
    /// {"competition", "add", "--track", "1", "--name", "Cup"}); its exit status (-1 when it
    /// could not run).
    int command(const std::vector<std::string>& args) const;
    /// The program's path.
    static std::string program();

private:
    std::vector<std::string> dbArgs() const;

    TempDir folder_{false};
    pid_t pid_ = -1;
    int out_ = -1;  // the read end of its standard output, open while it runs
    int port_ = 0;
    std::string error_;
};

}  // namespace testsupport
