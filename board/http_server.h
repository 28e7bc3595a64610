// The board's one port: the API (api.h) under /api/, and the site's files
// from a folder for every other address. libmicrohttpd's own thread holds
// the connections with epoll, so many slow clients cost little.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/api.h"
#include "board/site_files.h"

struct HttpSettings {
    std::string address = "127.0.0.1";
    int port = 8080;  // 0 for any free port
    std::string site; // "" to serve no files
    int connectionTimeoutSeconds = 30;
    int connectionLimit = 4000;
};

class HttpServer {
public:
    // Throws std::runtime_error when the port cannot be had.
    HttpServer(const HttpSettings& settings, Api& api);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();
    int port() const { return port_; }

    // The answer for a request outside /api/: a file of the site.
    SiteAnswer SiteFile(const SiteRequest& request) const;

private:
    HttpSettings settings_;
    Api& api_;
    struct MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    void* context_ = nullptr;
    std::unique_ptr<SiteFiles> siteFiles_; // none when no site is served
};
