/*
 * Turns one HTTP request for a site file into an answer that carries an opened file, a 304 or a
 * refusal. SiteFiles::Answer leads the way: the raw target becomes a checked relative path, the
 * original and its compressed copies are opened beneath the folder, Accept-Encoding picks one of
 * them, and the hash of the picked bytes becomes the tag that If-None-Match is compared with. The
 * free functions work on their arguments alone; what requests share is the map of known hashes,
 * guarded by its mutex.
 */
#include "board/site_files.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "board/api.h"

namespace {

// Kept while the site is this many files or fewer; then forgotten and begun again.
constexpr size_t hashesKept = 4096;
// Sixteen hex digits are 64 bits of the hash. A shorter part, such as the "12" of a version
// number, can be hex by chance and must not earn the long lifetime below.
constexpr size_t hashDigitsInName = 16;
// 31536000 seconds are 365 days, in which a client need not ask again. That holds only for a name
// that changes whenever its content does, so Answer sends it only after NameCarriesHash has
// compared the two.
constexpr const char* immutable = "public, max-age=31536000, immutable";

// Expects the uncompressed file's name: .br and .gz are not in the table, so a copy's own name
// would get the general type at the end. Case counts, so ".PNG" is unknown too. Answer sends
// nosniff with the type, so a client is told not to guess a better one.
const char* ContentTypeOf(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".cjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".gif", "image/gif"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".keys", "text/plain; charset=utf-8"},
        {".data", "application/octet-stream"},
    };
    for (const auto& [ending, type] : types) {
        if (path.ends_with(ending)) return type;
    }
    return "application/octet-stream";
}

// Compares ranges, so the locale has no say, as it would in isalnum. A byte of 0x80 or above is
// never a letter here and can enter a path only percent-encoded.
bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// RFC 3986's pchar, less "%", and "/": what a path may hold as it is.
bool AllowedAsItIs(unsigned char c) { return IsAsciiAlnum(c) || (c != 0 && std::strchr("-._~!$&'()*+,;=:@/", c)); }

// What a "%" may stand for: the same but "/", and a space or UTF-8's bytes,
// which a file's name may hold. Never a NUL, a control byte or a backslash.
bool AllowedDecoded(unsigned char c) { return c >= 0x80 || c == ' ' || (c != '/' && AllowedAsItIs(c)); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The result is a view into the caller's text and must not outlive it. Text of nothing but spaces
// and tabs gives an empty view.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

// A qvalue (RFC 9110 12.4.2) in thousandths: "0" to "1", three decimals at most.
std::optional<int> QValue(std::string_view text) {
    if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
    const bool one = text[0] == '1';
    int value = one ? 1000 : 0;
    if (text.size() == 1) return value;
    if (text[1] != '.' || text.size() > 5) return std::nullopt;
    // Each decimal adds its digit times 100, then 10, then 1: "0.25" gives 200 + 50 = 250. The
    // size check above leaves room for three decimals at most, so no digit is multiplied by a
    // scale of 0. After a leading 1 only zeros pass, which keeps the result within 0 to 1000.
    int scale = 100;
    for (const char c : text.substr(2)) {
        if (c < '0' || c > '9' || (one && c != '0')) return std::nullopt;
        value += (c - '0') * scale;
        scale /= 10;
    }
    return value;
}

// The day of the week and the month as HTTP dates name them, whatever the locale.
constexpr std::array<const char*, 7> dayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The format must use up the whole text, so a date with anything after it is refused. timegm takes
// the parts as UTC, whatever the server's time zone, and pays no heed to the day of the week.
std::optional<int64_t> ParsedWith(const std::string& text, const char* format) {
    std::tm parts{};
    const char* end = ::strptime(text.c_str(), format, &parts);
    if (end == nullptr || *end != '\0') return std::nullopt;
    return static_cast<int64_t>(::timegm(&parts));
}

// The file stays unopened, so the body is what gets sent. With no-cache a stored refusal must be
// checked again before use, and a file added later is not hidden behind an old 404.
SiteAnswer Refusal(int status, const std::string& message) {
    ApiResponse error = ErrorResponse(status, message);
    SiteAnswer answer;
    answer.status = error.status;
    answer.contentType = error.contentType;
    answer.body = std::move(error.body);
    answer.headers.emplace_back("Cache-Control", "no-cache");
    return answer;
}

// An error that means no such file is there to be served, rather than one of the server's.
bool NotThere(int error) {
    // These become a 404 in Answer, and any other error a 503. A file the server may not read
    // (EACCES) thus looks the same as a missing one, while running out of descriptors (EMFILE) is
    // reported as the server's trouble.
    return error == ENOENT || error == ENOTDIR || error == EXDEV || error == ELOOP || error == notAPlainFile ||
           error == EACCES || error == ENAMETOOLONG;
}

// A compressed copy beside the file, when it is there and was made after the
// file (an older one is left of an earlier version). In whole seconds, as a
// tool that keeps the file's time (brotli, cp -p) may keep only those.
bool OpenCopy(const std::string& folder, const std::string& relative, const FileBeneath& original, FileBeneath& copy) {
    // With an original changed at 10.7 s and a copy stamped 10.0 s, both divide to 10 and the copy
    // is taken; compared in nanoseconds it would be refused. A copy that is too old has been
    // opened all the same, so callers must go by the result and not by whether the copy is open.
    constexpr int64_t second = 1000000000;
    return OpenFileBeneath(folder, relative, copy) == 0 && copy.modifiedNs / second >= original.modifiedNs / second;
}

// The SHA-256 of the whole file, in hex; "" when it cannot be read whole.
std::string Sha256Of(const FileBeneath& file) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return "";
    std::array<char, 65536> buffer{};
    uint64_t done = 0;
    // Reads up to the size noted when the file was opened, so bytes appended since are left out.
    // pread takes its own offset and leaves the descriptor's position alone. An empty file skips
    // the loop and still gets a proper hash, so "" stands for failure only.
    while (done < file.size) {
        const ssize_t n = ::pread(file.fd(), buffer.data(), buffer.size(), static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return ""; // cut short while read: no tag rather than a wrong one
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(n));
        done += static_cast<uint64_t>(n);
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return "";
    std::string hex;
    // The high four bits come first, the usual order of written hex. SHA-256's 32 bytes become 64
    // digits, in lower case, which NameCarriesHash relies on when it compares them with a name.
    for (unsigned i = 0; i < length; ++i) {
        hex += "0123456789abcdef"[digest[i] >> 4];
        hex += "0123456789abcdef"[digest[i] & 15];
    }
    return hex;
}

} // namespace

std::optional<std::string> SitePathOf(std::string_view target) {
    const std::string_view path = target.substr(0, target.find('?'));
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::string decoded;
    // Starts after the leading "/", so the result is relative and "/" itself gives "".
    for (size_t i = 1; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c != '%') {
            if (!AllowedAsItIs(c)) return std::nullopt;
            decoded += static_cast<char>(c);
            continue;
        }
        // Both digits must lie within the path before they are read: in "/a%2" the "%" is at 2 and
        // 2 + 2 is not below the size of 4, so it is refused. "%20" gives 2 * 16 + 0 = 32, a
        // space. "%25" is refused, since "%" is not an allowed byte, so no result holds a "%" that
        // could be decoded a second time.
        const int high = i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(path[i + 2]) : -1;
        if (low < 0 || !AllowedDecoded(static_cast<unsigned char>(high * 16 + low))) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Every segment a name: none empty but the last (a folder's index), none "." or "..".
    for (size_t start = 0; start <= decoded.size();) {
        // The check runs on the decoded text, so "%2e%2e" is caught like "..". In "a//b" the
        // second segment is empty with a slash after it and is refused; in "a/" the empty one is
        // the last and passes.
        const size_t slash = decoded.find('/', start);
        const size_t end = slash == std::string::npos ? decoded.size() : slash;
        const std::string_view segment = std::string_view(decoded).substr(start, end - start);
        if (segment == "." || segment == ".." || (segment.empty() && slash != std::string::npos)) return std::nullopt;
        start = end + 1;
    }
    return decoded;
}

std::optional<ContentCoding> ChosenCoding(const std::optional<std::string>& acceptEncoding, bool hasBr, bool hasGzip) {
    if (!acceptEncoding) return ContentCoding::identity;
    std::optional<int> br, gzip, identity, any;
    std::string_view rest = *acceptEncoding;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view element = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t semicolon = element.find(';');
        const std::string name = Lowered(Trimmed(element.substr(0, semicolon)));
        if (name.empty()) continue;
        // An element without a q counts as 1000, the full weight. Parameters other than q are
        // passed over, and if q is given twice the last one decides.
        std::optional<int> weight = 1000;
        for (std::string_view params = semicolon == std::string_view::npos ? "" : element.substr(semicolon + 1);
             !params.empty();) {
            const size_t next = params.find(';');
            const std::string_view param = Trimmed(params.substr(0, next));
            params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
            const size_t equals = param.find('=');
            if (equals != std::string_view::npos && Lowered(Trimmed(param.substr(0, equals))) == "q") {
                weight = QValue(Trimmed(param.substr(equals + 1)));
            }
        }
        if (!weight) continue; // a q-value that is none: the element is ignored
        std::optional<int>* slot = name == "br"                         ? &br
                                   : name == "gzip" || name == "x-gzip" ? &gzip
                                   : name == "identity"                 ? &identity
                                   : name == "*"                        ? &any
                                                                        : nullptr;
        // A coding named twice keeps its highest weight, wherever in the list it stands.
        if (slot != nullptr && (!*slot || **slot < *weight)) *slot = weight;
    }
    // Unnamed codings take the weight of "*"; identity, unnamed and without
    // "*", is acceptable still, below anything named.
    const int brWeight = hasBr ? br.value_or(any.value_or(0)) : 0;
    // A copy that does not exist weighs 0 and so can never be chosen, even if the client names it.
    const int gzipWeight = hasGzip ? gzip.value_or(any.value_or(0)) : 0;
    // The default of 1 is the smallest weight above 0, so even "gzip;q=0.001" ties with identity
    // and wins below. For "gzip;q=0.5, *;q=0.8" with both copies there, br and identity take 800
    // and gzip 500, and br is sent. For "*;q=0" all three are 0 and nothing is left.
    const int identityWeight = identity.value_or(any.value_or(1));
    if (brWeight > 0 && brWeight >= gzipWeight && brWeight >= identityWeight) return ContentCoding::br;
    if (gzipWeight > 0 && gzipWeight >= identityWeight) return ContentCoding::gzip;
    if (identityWeight > 0) return ContentCoding::identity;
    return std::nullopt;
}

bool NoneMatchMatches(std::string_view ifNoneMatch, std::string_view etag) {
    if (Trimmed(ifNoneMatch) == "*") return true;
    // The tag's quotes stay on and are part of the comparison below, so a tag must match whole and
    // not by its beginning.
    if (etag.starts_with("W/")) etag.remove_prefix(2);
    std::string_view rest = ifNoneMatch;
    while (true) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == ',')) {
            rest.remove_prefix(1);
        }
        if (rest.empty()) return false;
        if (rest.starts_with("W/")) rest.remove_prefix(2);
        if (rest.empty() || rest.front() != '"') return false; // not an entity-tag: nothing matches
        // Looks for the closing quote rather than the next comma, since a comma may stand inside a
        // tag.
        const size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return false;
        if (rest.substr(0, close + 1) == etag) return true;
        rest.remove_prefix(close + 1);
    }
}

std::string HttpDate(int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    ::gmtime_r(&time, &parts);
    char text[64];
    // Uses the fixed name tables where strftime would follow the locale. gmtime_r counts months
    // from 0, which suits the table, and years from 1900, hence the addition.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  dayNames.at(static_cast<size_t>(parts.tm_wday)), parts.tm_mday,
                  monthNames.at(static_cast<size_t>(parts.tm_mon)), parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                  parts.tm_sec);
    return text;
}

std::optional<int64_t> ParsedHttpDate(const std::string& text) {
    // The forms are tried in turn, each on fresh parts, so a form that fails halfway leaves
    // nothing behind for the next.
    for (const char* format : {"%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT", "%a %b %e %H:%M:%S %Y"}) {
        if (const auto seconds = ParsedWith(text, format)) return seconds;
    }
    return std::nullopt;
}

bool NameCarriesHash(std::string_view relative, std::string_view contentSha256) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
    std::string_view name = relative.substr(relative.rfind('/') + 1);
    const size_t first = name.find('.');
    const size_t last = name.rfind('.');
    // Fewer than two dots leave no part between them. In farrowick.3f2a9c1d5e6b7a80.wasm the dots
    // are at 9 and 26, so the part is 26 - 9 - 1 = 16 digits, just enough.
    if (first == std::string_view::npos || first == last) return false;
    for (std::string_view middle = name.substr(first + 1, last - first - 1); !middle.empty();) {
        const size_t dot = middle.find('.');
        const std::string_view part = middle.substr(0, dot);
        middle = dot == std::string_view::npos ? std::string_view() : middle.substr(dot + 1);
        const bool hex = part.find_first_not_of("0123456789abcdef") == std::string_view::npos;
        if (hex && part.size() >= hashDigitsInName && contentSha256.starts_with(part)) return true;
    }
    return false;
}

std::string SiteFiles::hashOf(const std::string& relative, const FileBeneath& file) {
    {
        const std::lock_guard lock(mutex_);
        const auto known = hashes_.find(relative);
        // Size, time, device and inode must all agree, so a file replaced by another of the same
        // size and time is still hashed anew.
        if (known != hashes_.end() && known->second.size == file.size && known->second.modifiedNs == file.modifiedNs &&
            known->second.device == file.device && known->second.inode == file.inode) {
            return known->second.sha256;
        }
    }
    // Read outside the lock: another file's request need not wait for this one.
    std::string sha256 = Sha256Of(file);
    // A failure is not remembered, so the next request tries the file again.
    if (sha256.empty()) return sha256;
    const std::lock_guard lock(mutex_);
    // Two threads may have hashed the same file meanwhile; the later one simply overwrites the
    // entry. Emptying the map costs only repeated reading, because callers hold copies of the hash
    // and not references into the map.
    if (hashes_.size() >= hashesKept) hashes_.clear();
    hashes_[relative] = KnownHash{file.size, file.modifiedNs, file.device, file.inode, sha256};
    return sha256;
}

SiteAnswer SiteFiles::Answer(const SiteRequest& request) {
    const std::optional<std::string> path = SitePathOf(request.target);
    if (!path) return Refusal(400, "the address is no plain path");
    if (request.method != "GET" && request.method != "HEAD") {
        SiteAnswer refused = Refusal(405, "use GET");
        refused.headers.emplace_back("Allow", "GET, HEAD");
        return refused;
    }
    std::string relative = *path;
    // "" becomes index.html and "docs/" becomes docs/index.html. This must come before the
    // opening, since the copies' names and the content type are derived from the final name.
    if (relative.empty() || relative.ends_with('/')) relative += "index.html";
    if (relative == "board") relative = "board.html";

    FileBeneath identity;
    // The original must open even if a copy will be sent: its time decides whether a copy is
    // current, and its hash whether the name may be cached for long.
    if (const int error = OpenFileBeneath(folder_, relative, identity); error != 0) {
        return NotThere(error) ? Refusal(404, "no such address") : Refusal(503, "the file cannot be read now");
    }
    FileBeneath br;
    FileBeneath gzip;
    const bool hasBr = OpenCopy(folder_, relative + ".br", identity, br);
    const bool hasGzip = OpenCopy(folder_, relative + ".gz", identity, gzip);
    const std::optional<ContentCoding> coding = ChosenCoding(request.acceptEncoding, hasBr, hasGzip);
    if (!coding) {
        SiteAnswer refused = Refusal(406, "the request refuses every encoding this file has");
        // The refusal depends on Accept-Encoding too, so a shared cache must not hand it to a
        // client that accepts one of the copies.
        if (hasBr || hasGzip) refused.headers.emplace_back("Vary", "Accept-Encoding");
        return refused;
    }
    // Needed even when a copy is sent, because the hash in a name is compared with the
    // uncompressed content.
    const std::string identityHash = hashOf(relative, identity);
    FileBeneath& sent = *coding == ContentCoding::br ? br : *coding == ContentCoding::gzip ? gzip : identity;
    const std::string sentHash = *coding == ContentCoding::br     ? hashOf(relative + ".br", br)
                                 : *coding == ContentCoding::gzip ? hashOf(relative + ".gz", gzip)
                                                                  : identityHash;
    if (identityHash.empty() || sentHash.empty()) return Refusal(503, "the file cannot be read now");

    SiteAnswer answer;
    // The tag comes from the bytes sent, so the br, gzip and plain forms of one file have
    // different tags and a client's stored form is never confirmed by another's. 32 hex digits are
    // 128 bits of the hash.
    const std::string etag = "\"" + sentHash.substr(0, 32) + "\"";
    // The original's time stands for its copies too. Cut to whole seconds, it can equal the date
    // the client sends back, which has no finer part.
    const int64_t modified = identity.modifiedNs / 1000000000;
    answer.headers = {{"ETag", etag},
                      {"Last-Modified", HttpDate(modified)},
                      {"Cache-Control", NameCarriesHash(relative, identityHash) ? immutable : "no-cache"},
                      {"X-Content-Type-Options", "nosniff"}};
    if (hasBr || hasGzip) answer.headers.emplace_back("Vary", "Accept-Encoding");
    // If-Modified-Since counts only without If-None-Match (RFC 9110 13.1.3).
    const std::optional<int64_t> since =
        request.ifModifiedSince && !request.ifNoneMatch ? ParsedHttpDate(*request.ifModifiedSince) : std::nullopt;
    // A date that cannot be parsed leaves since empty, and the file is sent in full. The 304 goes
    // out with the validators, Cache-Control and Vary set above, but before the encoding and type
    // are added.
    if ((request.ifNoneMatch && NoneMatchMatches(*request.ifNoneMatch, etag)) || (since && modified <= *since)) {
        answer.status = 304;
        answer.file = std::move(sent);
        return answer;
    }
    if (*coding == ContentCoding::br) answer.headers.emplace_back("Content-Encoding", "br");
    if (*coding == ContentCoding::gzip) answer.headers.emplace_back("Content-Encoding", "gzip");
    // Takes the type from the original's name, as Content-Encoding already tells of the
    // compression.
    answer.contentType = ContentTypeOf(relative);
    answer.file = std::move(sent);
    return answer;
}
