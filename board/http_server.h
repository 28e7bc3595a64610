// The board's one port: the API (api.h) under /api/, the operator's
// /healthz and /metrics (operations_pages.h), and the site's files from a
// folder for every other address. A pool of libmicrohttpd's own threads
// holds the connections with epoll, so many slow clients cost little and a
// slow query or a store's fsync holds only its own thread; the Api and the
// store it is given must take calls from all of them at once (store_pool.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/api.h"
#include "board/store.h"
#include "board/site_files.h"

struct HttpSettings {
    std::string address = "127.0.0.1";
    int port = 8080;  // 0 for any free port
    std::string site; // "" to serve no files
    int threads = 4;
    // A connection with nothing under way (an idle keep-alive one, or a
    // client that stopped sending) is closed after this long.
    int idleSeconds = 5;
    // Each request's headers and body must arrive within this, however slowly
    // they trickle; it runs from the connection's start or its previous answer.
    int requestSeconds = 10;
    int connectionLimit = 4000;
    int connectionsPerAddress = 32; // the trusted proxies' own are not capped
    // Addresses or networks (ADDRESS/BITS) of the proxies whose
    // X-Forwarded-For names the client (client_address.h).
    std::vector<std::string> trustedProxies;
    bool logRequests = true; // one line per request on standard error
};

class HttpServer {
public:
    // store answers /healthz and /metrics. Throws std::runtime_error when the
    // port cannot be had or a setting is wrong.
    HttpServer(const HttpSettings& settings, Api& api, Store& store);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();
    int port() const { return port_; }

    // The answer for a request outside /api/: a file of the site.
    SiteAnswer SiteFile(const SiteRequest& request) const;

    struct Parts;

private:
    HttpSettings settings_;
    std::unique_ptr<Parts> parts_;
    struct MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::unique_ptr<SiteFiles> siteFiles_; // none when no site is served
};
