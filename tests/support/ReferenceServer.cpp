/*
 * Starts the server program as a child process and learns its port from what it prints. The
 * constructor spawns it with its output on a pipe and hands the read end to readPort; port_ stays
 * 0 on failure, which is what running() tests. command() spawns the same program on the same
 * database and waits for it to exit.
 */
#include "tests/support/ReferenceServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace testsupport {

namespace {

// Spawns argv with its standard output on outFd (or inherited when -1); -1 on failure.
pid_t spawn(const std::vector<std::string>& args, int outFd) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so the child keeps the pipe as its standard output
    // only.
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Reads from fd until a line holding "listening on 127.0.0.1:" has come; its port, or 0.
int readPort(int fd, std::string& seen) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string mark = "listening on 127.0.0.1:";
    while (std::chrono::steady_clock::now() < end) {
        const size_t at = seen.find(mark);
        // Waiting for the newline keeps a port split over two reads whole: "41" then "837\n" gives
        // 41837, not 41.
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos)
            return std::atoi(seen.c_str() + at + mark.size());
        pollfd p{fd, POLLIN, 0};
        // The short timeout brings the loop back to its deadline even when the child prints
        // nothing.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return 0;
        seen.append(buffer, static_cast<size_t>(n));
    }
    return 0;
}

}  // namespace

std::string ReferenceServer::program() {
    return FROSTVALE_BINARY_DIR "/server/frostvale-server";
}

std::vector<std::string> ReferenceServer::dbArgs() const {
    return {program(), "--db", "sqlite:" + folder_.file("game.db")};
}

ReferenceServer::ReferenceServer() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return;
    }
    std::vector<std::string> args = dbArgs();
    for (const char* a : {"--listen", "127.0.0.1:0", "--password-cost", "minimal", "--threads", "4"})
        args.emplace_back(a);
    pid_ = spawn(args, out[1]);
    // With this copy closed, the child's death ends the pipe, and readPort gives up at once
    // instead of after its ten seconds.
    close(out[1]);
    std::string seen;
    if (pid_ < 0) {
        error_ = "can't start " + program();
    } else if ((port_ = readPort(out[0], seen)) <= 0) {
        port_ = 0;
        error_ = "no \"listening on\" line from " + program() + "; it said: " + seen;
    }
    out_ = out[0];  // kept open: a later line must not meet a closed pipe
}

ReferenceServer::~ReferenceServer() {
    // Also stops a child that started but reported no port.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
}

int ReferenceServer::command(const std::vector<std::string>& args) const {
    std::vector<std::string> all = dbArgs();
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = spawn(all, -1);
    if (pid < 0) return -1;
    int status = 0;
    // A child ended by a signal counts as -1, which no exit status (0 to 255) can equal.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace testsupport
