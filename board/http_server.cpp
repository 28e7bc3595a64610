/*
 * Serves the board's HTTP port with libmicrohttpd, whose callbacks become answers from the API,
 * the operations pages or the site's files. ConnectionNotice makes and frees the state of a
 * connection, and StartRequest makes an Upload when a request begins. Answer is then called for
 * the headers, the pieces of the body and its end, where Respond queues the reply. Completed logs
 * the request, frees its Upload and restarts the connection's waiting time. The pool's threads
 * share one Parts, which must outlive the daemon, while a ConnectionState serves one connection,
 * request after request.
 */
#include "board/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <unistd.h>

#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "board/client_address.h"
#include "board/connection_watch.h"
#include "board/metrics.h"
#include "board/operations_pages.h"
#include "board/request_log.h"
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
    // A null from here is allowed for: Respond then makes the Upload itself, with an empty target.
    auto* upload = new (std::nothrow) Upload;
    if (upload != nullptr && uri != nullptr) upload->target = uri;
    return upload;
}

std::optional<std::string> HeaderOf(struct MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// What the server keeps of one connection, from its start to its close: its
// place in the watch, and the log line of the request under way.
struct ConnectionState {
    // Null when the library gave no socket to watch; the watch's methods accept that and do
    // nothing.
    WatchedConnection* watched = nullptr;
    // The other end of the socket, which may be a proxy; record.client is the address the request
    // counts under.
    std::string peer;
    RequestRecord record;
    // Set when the headers are in, so the logged time covers the body's arrival as well as the
    // answer.
    std::chrono::steady_clock::time_point started;
    bool counted = false; // its answer is in the metrics
};

// Gives back the pointer that ConnectionNotice stored in the socket's context. It is null for a
// connection refused for want of memory, so callers check it.
ConnectionState* StateOf(struct MHD_Connection* connection) {
    const union MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info != nullptr ? static_cast<ConnectionState*>(info->socket_context) : nullptr;
}

// A site's answer: its file sent from the kernel (sendfile), or its text.
enum MHD_Result SendSite(struct MHD_Connection* connection, SiteAnswer answer) {
    struct MHD_Response* response = nullptr;
    // Taken before Release, so that the count does not depend on what the file object holds once
    // its descriptor is given away.
    const uint64_t bytes = answer.file.open() ? answer.file.size : answer.body.size();
    if (answer.file.open()) {
        const uint64_t size = answer.file.size;
        const int fd = answer.file.Release();
        response = MHD_create_response_from_fd64(size, fd);
        // Once made, the response owns fd and closes it when it is destroyed; only when none was
        // made is closing it left to this function.
        if (response == nullptr) ::close(fd);
    } else {
        // Copied because answer is gone when this function returns, while the library sends the
        // body later.
        response = MHD_create_response_from_buffer(answer.body.size(), answer.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (response == nullptr) return MHD_NO;
    if (!answer.contentType.empty()) MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const enum MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    // Drops this function's reference only. A queued response holds another until it is sent; one
    // that could not be queued is freed here.
    MHD_destroy_response(response);
    if (ConnectionState* state = StateOf(connection); state != nullptr && queued == MHD_YES)
        state->record.bytes = bytes;
    return queued;
}

enum MHD_Result Send(struct MHD_Connection* connection, const ApiResponse& answer) {
    struct MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    // nosniff keeps browsers from guessing another type than the one given, and no-cache makes
    // them ask again before they use a stored copy. SendSite adds neither, so a site's answer has
    // just the headers it brings.
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Cache-Control", "no-cache");
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    const enum MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    if (ConnectionState* state = StateOf(connection); state != nullptr && queued == MHD_YES) {
        state->record.bytes = answer.body.size();
    }
    return queued;
}

// A key without "=" has a null value and is kept as "". Of a repeated key the last value stays:
// a=1&a=2 gives 2. MHD_YES asks for the next pair.
enum MHD_Result CollectQuery(void* into, enum MHD_ValueKind, const char* key, const char* value) {
    if (key != nullptr) (*static_cast<std::map<std::string, std::string>*>(into))[key] = value != nullptr ? value : "";
    return MHD_YES;
}

// Header names are compared without regard to case. A header sent several times gives several
// entries, in the order the library walks them, which matters because ClientAddressOf reads from
// the right.
enum MHD_Result CollectForwardedFor(void* into, enum MHD_ValueKind, const char* key, const char* value) {
    if (key != nullptr && value != nullptr && ::strcasecmp(key, "X-Forwarded-For") == 0) {
        static_cast<std::vector<std::string>*>(into)->emplace_back(value);
    }
    return MHD_YES;
}

std::string PeerAddress(struct MHD_Connection* connection) {
    const union MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info != nullptr ? AddressText(info->client_addr) : "";
}

} // namespace

// What Answer, Completed and ConnectionNotice get as cls. The constructor fills it by position, so
// a change in the order of the fields must be made there too. The Api is held by reference and
// must outlive the server.
struct HttpServer::Parts {
    HttpServer* server;
    Api& api;
    OperationsPages operations;
    TrustedProxies trusted;
    ConnectionWatch watch;
    bool logRequests;
};

namespace {

// Makes the same check of the peer as ClientAddressOf, but before the headers are gathered, so a
// direct client costs no walk through them.
std::string ClientOf(struct MHD_Connection* connection, const ConnectionState& state, const TrustedProxies& trusted) {
    if (trusted.empty() || !trusted.Contains(state.peer)) return state.peer;
    std::vector<std::string> forwardedFor;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectForwardedFor, &forwardedFor);
    return ClientAddressOf(state.peer, forwardedFor, trusted);
}

// Runs several times for one request: first with the headers alone, then with each piece of the
// body, last with *uploadSize at 0. Only that last call queues an answer; MHD_YES without one asks
// the library to go on. Upload::started tells the first call from the others, since *state is
// already set by StartRequest.
enum MHD_Result Respond(HttpServer::Parts& parts, struct MHD_Connection* connection, const std::string& path,
                        const char* method, const char* uploadData, size_t* uploadSize, void** state) {
    ConnectionState* connectionState = StateOf(connection);
    // The request's Upload is made with its raw target (StartRequest), or here.
    if (*state == nullptr || !static_cast<Upload*>(*state)->started) {
        std::unique_ptr<Upload> upload(static_cast<Upload*>(*state));
        if (!upload) upload = std::make_unique<Upload>();
        upload->started = true;
        const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
        // Nine digits cannot overflow the conversion, and a longer text counts as too large
        // unread. This only spares storing a body announced as too large: one sent in chunks has
        // no Content-Length and is measured as it comes.
        if (length != nullptr && (std::strlen(length) > 9 || std::strtoull(length, nullptr, 10) > bodyLimit)) {
            upload->tooLarge = true;
        }
        if (connectionState != nullptr) {
            connectionState->started = std::chrono::steady_clock::now();
            // The target as it came (up to its query), so that the log shows what
            // the library's decoding hides, such as a %00 that cuts the path.
            const std::string logged = upload->target.empty() ? path : upload->target.substr(0, upload->target.find('?'));
            // The client is settled here once, and the log and the API's request both use it.
            connectionState->record = {method, logged, 0, 0, ClientOf(connection, *connectionState, parts.trusted), 0};
            // A kept connection brings one request after another, and each answer is counted anew.
            connectionState->counted = false;
        }
        *state = upload.release();
        return MHD_YES;
    }
    auto* upload = static_cast<Upload*>(*state);
    // Setting *uploadSize to 0 tells the library that the piece was used up; otherwise it would
    // offer the same bytes again. A body over the limit is read to its end too, but dropped, and
    // the 413 follows in the last call.
    if (*uploadSize > 0) {
        if (!upload->tooLarge) {
            // Measured before the append, so the stored body never exceeds bodyLimit: with 60 KB
            // held and a limit of 64 KB, a piece of 8 KB is refused and the 60 KB let go.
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
    // The request is whole, so its arrival deadline ends here, before any of the answers below: a
    // slow answer must not get the connection shut.
    if (connectionState != nullptr) parts.watch.Arrived(connectionState->watched);
    if (upload->tooLarge) return Send(connection, ErrorResponse(413, "the body is larger than 64 KB"));
    // Checked as it came: the decoded path would hide a NUL and what follows it.
    if (!SitePathOf(upload->target)) return Send(connection, ErrorResponse(400, "the address is no plain path"));
    // The operations pages come first; a path that is none of theirs gives no value and falls
    // through to the site or the API.
    if (std::optional<ApiResponse> page = parts.operations.Answer(method, path)) return Send(connection, *page);
    // Whatever does not start with "/api/" is the site's, "/api" without the slash included. The
    // site gets the raw target, not the decoded path, and the headers it needs to choose an
    // encoding or answer that nothing changed.
    if (!path.starts_with("/api/")) {
        SiteRequest request{method, upload->target, HeaderOf(connection, "Accept-Encoding"),
                            HeaderOf(connection, "If-None-Match"), HeaderOf(connection, "If-Modified-Since")};
        return SendSite(connection, parts.server->SiteFile(request));
    }
    ApiRequest request;
    request.method = method;
    request.path = path;
    request.body = std::move(upload->body);
    // Without a state there is only the peer's address to go by, and forwarded headers are not
    // looked at.
    request.address = connectionState != nullptr ? connectionState->record.client : PeerAddress(connection);
    if (const char* secret = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Run-Secret")) {
        request.runSecret = secret;
    }
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectQuery, &request.query);
    return Send(connection, parts.api.Handle(request));
}

// Counts the answer once it is queued, however it was made, before its
// client can have it.
void CountQueued(struct MHD_Connection* connection) {
    // Runs after each call of Answer, also those that only took in headers or a piece of the body.
    // The library reports no status until a response is queued, so those calls count nothing, and
    // the counted flag keeps a later call from counting the same answer twice.
    ConnectionState* state = StateOf(connection);
    if (state == nullptr || state->counted) return;
    const union MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS);
    if (info == nullptr) return;
    state->record.status = static_cast<int>(info->http_status);
    state->counted = true;
    Metrics().CountAnswer(state->record.status);
}

// No exception may cross into the library's C code: any that comes out of an
// answer is a 500 and a line on standard error.
enum MHD_Result Answer(void* cls, struct MHD_Connection* connection, const char* url, const char* method, const char*,
                       const char* uploadData, size_t* uploadSize, void** state) {
    // Stays as it is for the second catch, which has no message to take.
    std::string failure = "an exception that is no std::exception";
    try {
        const enum MHD_Result result =
            Respond(*static_cast<HttpServer::Parts*>(cls), connection, url != nullptr ? url : "/",
                    method != nullptr ? method : "", uploadData, uploadSize, state);
        CountQueued(connection);
        return result;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
    }
    // A second try, because the log line and the 500 need memory too and may throw in their turn.
    try {
        std::fprintf(stderr, "at=error method=%s path=%s error=%s\n",
                     LogfmtValue(method != nullptr ? method : "", 16).c_str(),
                     LogfmtValue(url != nullptr ? url : "").c_str(), LogfmtValue(failure).c_str());
        *uploadSize = 0;
        const enum MHD_Result result =
            Send(connection, ErrorResponse(500, "the board failed to answer; try again later"));
        CountQueued(connection);
        return result;
    } catch (...) {
        return MHD_NO; // not even memory for that: the connection is closed
    }
}

void Completed(void* cls, struct MHD_Connection* connection, void** state, enum MHD_RequestTerminationCode) {
    // Frees the Upload on each way out of this function, also for a request that broke off before
    // its answer.
    const std::unique_ptr<Upload> upload(static_cast<Upload*>(*state));
    *state = nullptr;
    auto& parts = *static_cast<HttpServer::Parts*>(cls);
    ConnectionState* connectionState = StateOf(connection);
    if (connectionState == nullptr) return;
    // The time for the next request on this connection starts now. When the connection is closing
    // instead, ConnectionNotice takes it out of the watch soon after.
    parts.watch.Answered(connectionState->watched);
    RequestRecord& record = connectionState->record;
    if (!connectionState->counted && (upload == nullptr || !upload->started)) {
        // The library answered it itself (headers too large or malformed): its
        // status is all there is, with the target as it came, up to its query.
        CountQueued(connection);
        if (connectionState->counted) {
            // No start was recorded for such a request, so it is logged as taking about 0 ms. Its
            // headers were not taken in either, so the client is the peer, even behind a proxy.
            connectionState->started = std::chrono::steady_clock::now();
            record.method = "-";
            record.path = upload != nullptr ? upload->target.substr(0, upload->target.find('?')) : "";
            record.client = connectionState->peer;
        }
    }
    // A request that got no answer (its client left, or its time ran out) is not logged.
    if (connectionState->counted && parts.logRequests) {
        record.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          connectionState->started)
                        .count();
        try {
            // Built whole and written by one call, so that lines from several threads do not mix.
            const std::string line = RequestLogLine(record) + "\n";
            std::fputs(line.c_str(), stderr);
        } catch (...) {
            // no memory for a log line: the request is done all the same
        }
    }
    // The state lives on with the connection; cleared, it cannot lend this request's path or
    // status to the next one.
    record = {};
    connectionState->counted = false;
}

void ConnectionNotice(void* cls, struct MHD_Connection* connection, void** socketContext,
                      enum MHD_ConnectionNotificationCode code) {
    auto& parts = *static_cast<HttpServer::Parts*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        auto* state = static_cast<ConnectionState*>(*socketContext);
        // The library closes the socket only after this notice. Taken out of the watch first, the
        // connection cannot be shut down later through a descriptor number that has passed to
        // another one.
        if (state != nullptr) parts.watch.Closed(state->watched);
        delete state;
        *socketContext = nullptr;
        return;
    }
    const union MHD_ConnectionInfo* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    try {
        // Held by the unique_ptr until release, so the state is freed if reading the peer or
        // entering the watch throws.
        auto state = std::make_unique<ConnectionState>();
        state->peer = PeerAddress(connection);
        if (fd != nullptr) state->watched = parts.watch.Opened(fd->connect_fd, state->peer);
        *socketContext = state.release();
    } catch (...) {
        // Unwatched for want of memory: the connection is refused.
        if (fd != nullptr) ::shutdown(fd->connect_fd, SHUT_RDWR);
        *socketContext = nullptr;
    }
}

// A steady clock, so that setting the system's time neither stretches a request's deadline nor
// cuts it short.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each connection is a file: the soft limit of open files (1024 under
// systemd) would refuse connections long before the board's own limit.
void AllowFilesFor(int connections) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
    // Leaves room beyond the connections for the process's other files.
    const rlim_t wanted = static_cast<rlim_t>(connections) + 256;
    if (files.rlim_cur >= wanted) return;
    // The soft limit can go no higher than the hard one. If that is too low, the server gets what
    // there is and starts all the same.
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &files);
}

TrustedProxies ParseTrustedProxies(const std::vector<std::string>& texts) {
    std::vector<AddressRange> ranges;
    for (const std::string& text : texts) {
        const std::optional<AddressRange> range = ParseAddressRange(text);
        // Stops the start instead of passing over the entry: with a mistyped proxy left out, all
        // of that proxy's clients would count as one address.
        if (!range) throw std::runtime_error("'" + text + "' is no address, nor ADDRESS/BITS (--trusted-proxy)");
        ranges.push_back(*range);
    }
    return TrustedProxies(std::move(ranges));
}

} // namespace

HttpServer::HttpServer(const HttpSettings& settings, Api& api, Store& store) : settings_(settings) {
    // Stays null without a site directory, and SiteFile then answers 404.
    if (!settings.site.empty()) siteFiles_ = std::make_unique<SiteFiles>(settings.site);
    sockaddr_in6 address6{};
    sockaddr_in address4{};
    const sockaddr* bind = nullptr;
    // No error log: a client could fill it with malformed requests, and each gets its 4xx anyway.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD;
    // bind points at one of the two locals above, which is enough because the library binds before
    // MHD_start_daemon returns.
    if (::inet_pton(AF_INET, settings.address.c_str(), &address4.sin_addr) == 1) {
        address4.sin_family = AF_INET;
        // The library takes the port from this address and ignores its own port argument when
        // MHD_OPTION_SOCK_ADDR is given.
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
    TrustedProxies trusted = ParseTrustedProxies(settings.trustedProxies);
    // The library takes a quarter more, which the watch sheds: a new
    // connection beyond the limit takes the place of the slowest.
    const int acceptedLimit = settings.connectionLimit + settings.connectionLimit / 4 + 16;
    // With a limit of 4000 the library accepts 4000 + 1000 + 16 = 5016 connections, and 5016 + 256
    // = 5272 files are asked for.
    AllowFilesFor(acceptedLimit);
    ConnectionWatch::Settings watched;
    watched.perAddress = settings.connectionsPerAddress;
    watched.requestMs = static_cast<int64_t>(settings.requestSeconds) * 1000;
    watched.connectionLimit = settings.connectionLimit;
    // Made before the daemon starts, since callbacks may run before MHD_start_daemon returns. The
    // watch is built in place in Parts and cannot be moved: its thread holds its address. It gets
    // its own copy of the trusted proxies, which it exempts from the cap for each address.
    parts_.reset(new Parts{this, api, OperationsPages(store, RealTimeMs), trusted,
                           ConnectionWatch(watched, trusted, SteadyMs), settings.logRequests});
    daemon_ = MHD_start_daemon(
        flags, static_cast<uint16_t>(settings.port), nullptr, nullptr, Answer, parts_.get(), MHD_OPTION_SOCK_ADDR, bind,
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(std::max(1, settings.threads)), MHD_OPTION_NOTIFY_COMPLETED,
        Completed, parts_.get(), MHD_OPTION_NOTIFY_CONNECTION, ConnectionNotice, parts_.get(),
        MHD_OPTION_URI_LOG_CALLBACK, StartRequest, nullptr, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(settings.idleSeconds), MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(acceptedLimit),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024U, MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
    // The destructor does not run after a throw from here, so MHD_stop_daemon is not called with
    // null; parts_ frees itself and ends the watch's thread.
    if (daemon_ == nullptr) {
        throw std::runtime_error("cannot listen on " + settings.address + " port " + std::to_string(settings.port) +
                                 " (is it in use?)");
    }
    // With port 0 the system picks a free one, and only the daemon knows which.
    const union MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : settings.port;
}

HttpServer::~HttpServer() {
    MHD_stop_daemon(daemon_); // closes every connection before the watch goes
}

SiteAnswer HttpServer::SiteFile(const SiteRequest& request) const {
    if (!siteFiles_) {
        // A board without a site gives the same 404 body as other errors, copied over because the
        // site's answers have a type of their own.
        SiteAnswer none;
        const ApiResponse error = ErrorResponse(404, "no such address");
        none.status = error.status;
        none.contentType = error.contentType;
        none.body = error.body;
        return none;
    }
    return siteFiles_->Answer(request);
}
