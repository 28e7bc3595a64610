// The site's files as the board serves them, for every address outside the
// API: the raw request target checked byte by byte, the copy compressed at
// build time that the client takes (FILE.br, FILE.gz), validators (ETag from
// the content, Last-Modified) and the cache's lifetime: for ever for a name
// that carries its content's hash, revalidated for any other. The file is
// handed over open, for the HTTP layer to send from the kernel.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_beneath.h"

struct SiteRequest {
    std::string method;
    std::string target; // the request target as it came, before any decoding
    // The request's headers, absent when not sent.
    std::optional<std::string> acceptEncoding;
    std::optional<std::string> ifNoneMatch;
    std::optional<std::string> ifModifiedSince;
};

struct SiteAnswer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType;
    std::string body; // the text of an answer without a file
    FileBeneath file; // the file to send, when open; a 304 or a HEAD sends only its length
};

enum class ContentCoding { identity, gzip, br };

// The path beneath the site that a request target names ("" for the site's
// top), or nothing when the target must be refused with a 400: not a path
// from "/", a NUL, a control byte, a backslash, a "%" without two hex digits
// or one that decodes to a byte not allowed here (a "/" among them), a "." or
// ".." segment, or an empty one. The query is left aside.
std::optional<std::string> SitePathOf(std::string_view target);

// The coding to send as Accept-Encoding asks (RFC 9110 12.5.3), among
// identity and the copies there are: the highest q-value above 0, br before
// gzip before identity at the same. Identity is acceptable unless refused by
// "identity;q=0", or by "*;q=0" with no entry of its own. Nothing when no
// coding there is may be sent. No header at all gets identity.
std::optional<ContentCoding> ChosenCoding(const std::optional<std::string>& acceptEncoding, bool hasBr, bool hasGzip);

// Whether If-None-Match matches the tag: "*", or any tag of its list by weak
// comparison (W/ ignored on both sides).
bool NoneMatchMatches(std::string_view ifNoneMatch, std::string_view etag);

// The time as an HTTP date (IMF-fixdate), and one parsed (any of the three
// forms RFC 9110 allows) as seconds since the epoch.
std::string HttpDate(int64_t seconds);
std::optional<int64_t> ParsedHttpDate(const std::string& text);

// Whether a file's name carries a hash of its content: a part of 16 or more
// hex digits between dots (farrowick.3f2a9c1d5e6b7a80.wasm) that begins the
// SHA-256 of the content, in hex.
bool NameCarriesHash(std::string_view relative, std::string_view contentSha256);

class SiteFiles {
public:
    explicit SiteFiles(std::string folder) : folder_(std::move(folder)) {}
    // Safe to call from several threads at once.
    SiteAnswer Answer(const SiteRequest& request);

private:
    // The hash of a file's content, computed once for each version of it
    // (its size, time of change and inode).
    struct KnownHash {
        uint64_t size = 0;
        int64_t modifiedNs = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
        std::string sha256;
    };
    std::string hashOf(const std::string& relative, const FileBeneath& file);

    std::string folder_;
    std::mutex mutex_;
    std::map<std::string, KnownHash> hashes_;
};
