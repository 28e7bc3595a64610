#include "board/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "files/file_beneath.h"

namespace {

struct Upload {
    std::string body;
    bool tooLarge = false;
    bool started = false;
    std::string target; // as the request line has it, before libmicrohttpd decodes it (and cuts it at a NUL)
};

// Called with the raw request target before anything else of the request.
void* StartRequest(void*, const char* uri, struct MHD_Connection*) {
    auto* upload = new (std::nothrow) Upload;
    if (upload != nullptr && uri != nullptr) upload->target = uri;
    return upload;
}

std::optional<std::string> HeaderOf(struct MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// A site's answer: its file sent from the kernel (sendfile), or its text.
enum MHD_Result SendSite(struct MHD_Connection* connection, SiteAnswer answer) {
    struct MHD_Response* response = nullptr;
    if (answer.file.open()) {
        const uint64_t size = answer.file.size;
        const int fd = answer.file.Release();
        response = MHD_create_response_from_fd64(size, fd);
        if (response == nullptr) ::close(fd);
    } else {
        response = MHD_create_response_from_buffer(answer.body.size(), answer.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (response == nullptr) return MHD_NO;
    if (!answer.contentType.empty()) MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const enum MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return queued;
}

enum MHD_Result Send(struct MHD_Connection* connection, const ApiResponse& answer) {
    struct MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Cache-Control", "no-cache");
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const enum MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return queued;
}

enum MHD_Result CollectQuery(void* into, enum MHD_ValueKind, const char* key, const char* value) {
    if (key != nullptr) (*static_cast<std::map<std::string, std::string>*>(into))[key] = value != nullptr ? value : "";
    return MHD_YES;
}

std::string ClientAddress(struct MHD_Connection* connection) {
    const union MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return "";
    char text[INET6_ADDRSTRLEN] = {};
    if (info->client_addr->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_addr, text, sizeof text);
    } else if (info->client_addr->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(info->client_addr)->sin6_addr, text, sizeof text);
    }
    return text;
}

struct Context {
    HttpServer* server;
    Api* api;
};

enum MHD_Result Answer(void* cls, struct MHD_Connection* connection, const char* url, const char* method, const char*,
                       const char* uploadData, size_t* uploadSize, void** state) {
    auto* context = static_cast<Context*>(cls);
    const std::string path = url != nullptr ? url : "/";
    if (*state == nullptr || !static_cast<Upload*>(*state)->started) {
        std::unique_ptr<Upload> upload(static_cast<Upload*>(*state));
        if (!upload) upload = std::make_unique<Upload>();
        upload->started = true;
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
        if (length != nullptr && (std::strlen(length) > 9 || std::strtoull(length, nullptr, 10) > bodyLimit)) {
            upload->tooLarge = true;
        }
        *state = upload.release();
        return MHD_YES;
    }
    auto* upload = static_cast<Upload*>(*state);
    if (*uploadSize > 0) {
        if (!upload->tooLarge) {
            if (upload->body.size() + *uploadSize > bodyLimit) {
                upload->tooLarge = true;
                upload->body.clear();
            } else {
                upload->body.append(uploadData, *uploadSize);
            }
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    if (upload->tooLarge) return Send(connection, ErrorResponse(413, "the body is larger than 64 KB"));
    // Checked as it came: the decoded path would hide a NUL and what follows it.
    if (!SitePathOf(upload->target)) return Send(connection, ErrorResponse(400, "the address is no plain path"));
    if (!path.starts_with("/api/")) {
        SiteRequest request{method, upload->target, HeaderOf(connection, "Accept-Encoding"),
                            HeaderOf(connection, "If-None-Match"), HeaderOf(connection, "If-Modified-Since")};
        return SendSite(connection, context->server->SiteFile(request));
    }
    ApiRequest request;
    request.method = method;
    request.path = path;
    request.body = std::move(upload->body);
    request.address = ClientAddress(connection);
    if (const char* secret = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Run-Secret")) {
        request.runSecret = secret;
    }
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectQuery, &request.query);
    return Send(connection, context->api->Handle(request));
}

void Completed(void*, struct MHD_Connection*, void** state, enum MHD_RequestTerminationCode) {
    delete static_cast<Upload*>(*state);
    *state = nullptr;
}

} // namespace

HttpServer::HttpServer(const HttpSettings& settings, Api& api) : settings_(settings), api_(api) {
    if (!settings.site.empty()) siteFiles_ = std::make_unique<SiteFiles>(settings.site);
    sockaddr_in6 address6{};
    sockaddr_in address4{};
    const sockaddr* bind = nullptr;
    // No error log: a client could fill it with malformed requests, and each gets its 4xx anyway.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD;
    if (::inet_pton(AF_INET, settings.address.c_str(), &address4.sin_addr) == 1) {
        address4.sin_family = AF_INET;
        address4.sin_port = htons(static_cast<uint16_t>(settings.port));
        bind = reinterpret_cast<const sockaddr*>(&address4);
    } else if (::inet_pton(AF_INET6, settings.address.c_str(), &address6.sin6_addr) == 1) {
        address6.sin6_family = AF_INET6;
        address6.sin6_port = htons(static_cast<uint16_t>(settings.port));
        bind = reinterpret_cast<const sockaddr*>(&address6);
        flags |= MHD_USE_IPv6;
    } else {
        throw std::runtime_error("'" + settings.address + "' is no IPv4 or IPv6 address");
    }
    auto* context = new Context{this, &api_};
    daemon_ = MHD_start_daemon(flags, static_cast<uint16_t>(settings.port), nullptr, nullptr, Answer, context,
                               MHD_OPTION_SOCK_ADDR, bind, MHD_OPTION_NOTIFY_COMPLETED, Completed, nullptr,
                               MHD_OPTION_URI_LOG_CALLBACK, StartRequest, nullptr,
                               MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(settings.connectionTimeoutSeconds),
                               MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(settings.connectionLimit),
                               MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024U, MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        delete context;
        throw std::runtime_error("cannot listen on " + settings.address + " port " + std::to_string(settings.port) +
                                 " (is it in use?)");
    }
    context_ = context;
    const union MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : settings.port;
}

HttpServer::~HttpServer() {
    MHD_stop_daemon(daemon_);
    delete static_cast<Context*>(context_);
}

SiteAnswer HttpServer::SiteFile(const SiteRequest& request) const {
    if (!siteFiles_) {
        SiteAnswer none;
        const ApiResponse error = ErrorResponse(404, "no such address");
        none.status = error.status;
        none.contentType = error.contentType;
        none.body = error.body;
        return none;
    }
    return siteFiles_->Answer(request);
}
