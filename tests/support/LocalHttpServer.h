#pragma once
// The test HTTP server (tests/fixtures/services/remote_config_server.py) run as a child
// process on 127.0.0.1 for as long as the object lives.
//
//   LocalHttpServer server;
//   std::string url = server.Url("/good.json");

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testing_support {

class LocalHttpServer {
public:
    // `configFile`, when given, is what the server's "/config.json" serves.
    explicit LocalHttpServer(const std::filesystem::path& configFile = {});
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string Url(const std::string& path) const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace testing_support
