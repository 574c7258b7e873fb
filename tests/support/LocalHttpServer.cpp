/*
 * Starts a Python script as a child process with its standard output on a pipe, and reads the port
 * from the first line it prints. The constructor blocks until that line or end of file arrives,
 * and a failure leaves the port at 0. The destructor ends the child and waits for it, so no zombie
 * stays behind.
 */
#include "support/LocalHttpServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/TestWorld.h"

extern char** environ;

namespace testing_support {

LocalHttpServer::LocalHttpServer(const std::filesystem::path& configFile) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string script = (FixturesDir() / "services" / "remote_config_server.py").string();
    std::vector<std::string> args{"python3", script};
    if (!configFile.empty()) args.push_back(configFile.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before the read below: with it open, a child that
    // died without printing would never give end of file, and fgets would wait for ever.
    close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        return;
    }
    // The first line of its output is the port it listens on.
    std::FILE* out = fdopen(fds[0], "r");
    char line[32] = {};
    if (out && std::fgets(line, sizeof line, out)) port_ = std::atoi(line);
    if (out) std::fclose(out);
}

LocalHttpServer::~LocalHttpServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace testing_support
