// The site's files as the board serves them: which targets are refused, which
// encoding goes out, the validators and the cache's lifetime; then the same
// through the real server, where libmicrohttpd would cut a path at a NUL.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "board/site_files.h"
#include "board_process.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

using namespace std::string_literals;

namespace {

// The path comes back without its leading slash. "/" therefore gives an empty path, which is a
// valid answer and differs from nullopt, a refusal.
TEST(SitePath, RefusesWhatIsNoPlainPathAndDecodesTheRest) {
    struct Case {
        const char* target;
        std::optional<std::string> path;
    };
    // Dot segments are judged after decoding, so %2e%2E is refused just as ".." is, while an
    // encoded slash is refused outright. A %00 in the query does no harm, since the query is cut
    // off and not checked.
    const Case cases[] = {
        {"/", ""},
        {"/index.html", "index.html"},
        {"/index.html?run=a%00b&x=..", "index.html"}, // the query is not the path's
        {"/%69ndex.html", "index.html"},
        {"/inner/", "inner/"},
        {"/caf%C3%A9%20au%20lait.txt", "caf\xc3\xa9 au lait.txt"},
        {"/a.b/c~d_e-f", "a.b/c~d_e-f"},
        {"/index.html%00.png", std::nullopt},
        {"/a%0a", std::nullopt},
        {"/a%7f", std::nullopt},
        {"/a\x01", std::nullopt},
        {"/a\\b", std::nullopt},
        {"/a%5cb", std::nullopt},
        {"/a%2fb", std::nullopt}, // a slash hidden from the segments
        {"/a%", std::nullopt},
        {"/a%4", std::nullopt},
        {"/a%zz", std::nullopt},
        {"/a\xc3\xa9", std::nullopt}, // bytes above ASCII only as %XX
        {"/a#b", std::nullopt},
        {"/../etc/passwd", std::nullopt},
        {"/%2e%2E/etc/passwd", std::nullopt},
        {"/inner/..", std::nullopt},
        {"/./index.html", std::nullopt},
        {"//index.html", std::nullopt},
        {"/inner//index.html", std::nullopt},
        {"http://example.com/index.html", std::nullopt},
        {"*", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SitePathOf(c.target), c.path) << c.target;
}

TEST(ContentCodingChoice, FollowsAcceptEncodingWithItsQValues) {
    using enum ContentCoding;
    // The two flags say which compressed copies exist beside the file. A chosen value of nullopt
    // means the client accepts nothing that can be sent, which the site answers with 406.
    struct Case {
        std::optional<std::string> header;
        bool hasBr;
        bool hasGzip;
        std::optional<ContentCoding> chosen;
    };
    // A name in the header beats the star: in "*;q=0.5, br;q=0.2" br has 0.2 and gzip takes 0.5
    // from the star, so gzip wins. A missing q counts as 1, so "BR;Q=0.5, GZip" also gives gzip.
    // An element with a malformed q, such as 0.5000 with its four decimals, is dropped whole, and
    // the choice is made among the rest. Identity stays acceptable without being named, until
    // identity;q=0 or *;q=0 rules it out.
    const Case cases[] = {
        {std::nullopt, true, true, identity}, // no header: nothing is known of the client
        {"", true, true, identity},
        {"gzip, deflate, br", true, true, br}, // br before gzip at the same q
        {"gzip, deflate, br", false, true, gzip},
        {"gzip, deflate, br", false, false, identity},
        {"BR;Q=0.5, GZip", true, true, gzip},
        {"br;q=0, gzip;q=0.001", true, true, gzip},
        {"br;q=0", true, false, identity},
        {"x-gzip", false, true, gzip},
        {"*", true, true, br},
        {"*;q=0.5, br;q=0.2", true, true, gzip},
        {"identity;q=1, gzip;q=0.5", false, true, identity},
        {"identity;q=0", false, false, std::nullopt},
        {"identity;q=0", false, true, std::nullopt}, // gzip not named either
        {"gzip, identity;q=0", false, true, gzip},
        {"*;q=0", true, true, std::nullopt},
        {"*;q=0, identity", true, true, identity},
        {"br;q=2, gzip;q=0.5", true, true, gzip}, // a q-value that is none drops its element
        {"br;q=0.5000, gzip;q=0.3", true, true, gzip},
        {"br;q=1.001", true, true, identity},
        {" br ; q = 0.9 ,, gzip;q=0.8", true, true, br},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChosenCoding(c.header, c.hasBr, c.hasGzip), c.chosen)
            << c.header.value_or("(none)") << " br " << c.hasBr << " gzip " << c.hasGzip;
    }
}

// Tags are compared whole and with their quotes: "abcd" and "ab" do not match "abc", nor does an
// unquoted abc or one whose closing quote is absent.
TEST(EntityTags, IfNoneMatchTakesAListWeakTagsAndAStar) {
    const std::string tag = "\"abc\"";
    struct Case {
        const char* header;
        bool matches;
    };
    const Case cases[] = {
        {"\"abc\"", true},         {"W/\"abc\"", true}, {"\"x\", W/\"abc\"", true},
        {"\"x\",\"abc\"", true},   {"*", true},         {" * ", true},
        {"\"abcd\"", false},       {"\"ab\"", false},   {"abc", false},
        {"\"x\", abc", false},     {"", false},         {"\"abc", false},
        {"\"x\" , \"abc\"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(NoneMatchMatches(c.header, tag), c.matches) << c.header;
    // The W/ mark is ignored on the file's own tag too, not just on those in the header.
    EXPECT_TRUE(NoneMatchMatches("\"abc\"", "W/\"abc\""));
}

// All three forms name the same second, 784111777. The second form has a two-digit year, 94 read
// as 1994, and the third pads a one-digit day with a space. Text left over after a date makes the
// whole value unreadable.
TEST(HttpDates, AreWrittenInTheFixedFormAndReadInAllThree) {
    EXPECT_EQ(HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(ParsedHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParsedHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParsedHttpDate("Sun Nov  6 08:49:37 1994"), 784111777);
    EXPECT_EQ(ParsedHttpDate("yesterday"), std::nullopt);
    EXPECT_EQ(ParsedHttpDate("Sun, 06 Nov 1994 08:49:37 GMT and more"), std::nullopt);
}

// Lowercase hex, high four bits first, so a byte 0xaf gives "af" and the 32 bytes of a SHA-256
// give 64 characters. The tests use it to build file names independently of the code they check.
std::string Sha256Hex(const std::string& bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        hex += "0123456789abcdef"[digest[i] >> 4];
        hex += "0123456789abcdef"[digest[i] & 15];
    }
    return hex;
}

// The hash must stand as a part between two dots, neither first nor last in the name. Its first 16
// hex digits are enough, and so are all 64, but 8 are not.
TEST(HashedNames, CarryTheHashOfTheirOwnContentOnly) {
    const std::string hash = Sha256Hex("content");
    const std::string part = hash.substr(0, 16);
    EXPECT_TRUE(NameCarriesHash("farrowick." + part + ".wasm", hash));
    EXPECT_TRUE(NameCarriesHash("inner/farrowick_clip." + hash + ".js", hash));
    EXPECT_TRUE(NameCarriesHash("a.b." + part + ".js", hash));
    EXPECT_FALSE(NameCarriesHash("farrowick." + part.substr(0, 8) + ".wasm", hash)) << "too short to be sure";
    EXPECT_FALSE(NameCarriesHash("farrowick." + Sha256Hex("other").substr(0, 16) + ".wasm", hash));
    EXPECT_FALSE(NameCarriesHash(part + ".wasm", hash)) << "the hash is no name's first part";
    EXPECT_FALSE(NameCarriesHash("farrowick." + part, hash)) << "nor its ending";
    EXPECT_FALSE(NameCarriesHash("farrowick.wasm", hash));
}

// What an answer's file holds, read from its descriptor.
std::string SentBytes(const SiteAnswer& answer) {
    // An answer without an open file reads as "", the same as an empty file, so tests that care
    // about the difference look at the status or at file.open().
    if (!answer.file.open()) return "";
    std::string bytes(answer.file.size, '\0');
    // pread reads from offset 0 and leaves the descriptor's own position alone, so reading an
    // answer here does not disturb it.
    const ssize_t n = ::pread(answer.file.fd(), bytes.data(), bytes.size(), 0);
    // Cuts the buffer to what was really read. A failed read returns -1, which has to become 0
    // before the cast or it would ask for an enormous size.
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

// The name is compared exactly, case included, and the first match wins. nullopt stands for a
// header that is not there, so tests can assert its absence.
std::optional<std::string> HeaderIn(const SiteAnswer& answer, const std::string& name) {
    for (const auto& [key, value] : answer.headers) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// A site of one page with both copies, and its files as the board serves them.
class SiteFileAnswers : public ScratchFolder {
protected:
    // The copies hold plain words instead of real compressed data, so the bytes of an answer show
    // which file it was taken from. They are written after the page because a copy older than its
    // file is not served.
    void SetUp() override {
        ScratchFolder::SetUp();
        site = (folder / "site").string();
        std::filesystem::create_directories(site + "/inner");
        writeBytes(site + "/index.html", "<title>Farrowick</title>");
        writeBytes(site + "/index.html.gz", "gzipped");
        writeBytes(site + "/index.html.br", "brotli");
        served.emplace(site);
    }
    SiteFiles& at() { return *served; }
    std::string site;
    // Optional because the site's path is known only once SetUp runs; at() must not be called
    // before that.
    std::optional<SiteFiles> served;
};

// Sets a file's time of change, whole seconds ago.
void SetAge(const std::string& path, int seconds) {
    // Uses the clock that file times are kept in, so the result can be set on the file without
    // conversion.
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds);
    std::filesystem::last_write_time(path, when);
}

// nullopt leaves a header out of the request, which is not the same as sending it empty. The
// method comes last because few tests change it.
SiteAnswer Ask(SiteFiles& files, const std::string& target, std::optional<std::string> acceptEncoding = std::nullopt,
               std::optional<std::string> ifNoneMatch = std::nullopt,
               std::optional<std::string> ifModifiedSince = std::nullopt, const std::string& method = "GET") {
    return files.Answer(
        SiteRequest{method, target, std::move(acceptEncoding), std::move(ifNoneMatch), std::move(ifModifiedSince)});
}

TEST_F(SiteFileAnswers, SendTheCopyTheClientTakesEachWithATagOfItsOwn) {
    SiteFiles& files = at();
    const SiteAnswer br = Ask(files, "/", "gzip, br");
    const SiteAnswer gzip = Ask(files, "/index.html", "gzip");
    const SiteAnswer plain = Ask(files, "/index.html");
    EXPECT_EQ(SentBytes(br), "brotli");
    EXPECT_EQ(HeaderIn(br, "Content-Encoding"), "br");
    EXPECT_EQ(SentBytes(gzip), "gzipped");
    EXPECT_EQ(HeaderIn(gzip, "Content-Encoding"), "gzip");
    EXPECT_EQ(SentBytes(plain), "<title>Farrowick</title>");
    EXPECT_EQ(HeaderIn(plain, "Content-Encoding"), std::nullopt);
    // Pointers, since a braced list of the answers themselves would copy them, and each holds an
    // open file.
    for (const SiteAnswer* answer : {&br, &gzip, &plain}) {
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->contentType, "text/html; charset=utf-8");
        // The plain answer needs Vary as well: a cache that stored it without one could hand it to
        // any client, and could likewise hand a br body to a client that cannot read it.
        EXPECT_EQ(HeaderIn(*answer, "Vary"), "Accept-Encoding") << "every answer of a file with copies";
        EXPECT_EQ(HeaderIn(*answer, "Cache-Control"), "no-cache");
    }
    const auto brTag = HeaderIn(br, "ETag");
    const auto gzipTag = HeaderIn(gzip, "ETag");
    const auto plainTag = HeaderIn(plain, "ETag");
    // Stops here if a tag is absent, as the lines below dereference all three.
    ASSERT_TRUE(brTag && gzipTag && plainTag);
    EXPECT_NE(*brTag, *gzipTag);
    EXPECT_NE(*brTag, *plainTag);
    EXPECT_NE(*gzipTag, *plainTag);
    // Each tag is good for its own encoding only.
    EXPECT_EQ(Ask(files, "/", "br", brTag).status, 304);
    // A 304 here would tell the client to go on using its br bytes as the answer to a request that
    // takes gzip only.
    EXPECT_EQ(Ask(files, "/", "gzip", brTag).status, 200);
    EXPECT_EQ(Ask(files, "/", "identity;q=0, *;q=0").status, 406);
}

TEST_F(SiteFileAnswers, LeaveACopyOlderThanItsFileAndSendNoVaryWithoutCopies) {
    // With the gzip copy two minutes old and the br copy gone, no copy is fit to send. The page
    // then counts as a file without copies, which is why Vary goes away too.
    SetAge(site + "/index.html.gz", 120);
    std::filesystem::remove(site + "/index.html.br");
    const SiteAnswer stale = Ask(at(), "/", "gzip, br");
    EXPECT_EQ(SentBytes(stale), "<title>Farrowick</title>");
    EXPECT_EQ(HeaderIn(stale, "Vary"), std::nullopt);
    writeBytes(site + "/icon.png", "png");
    EXPECT_EQ(HeaderIn(Ask(at(), "/icon.png", "gzip"), "Vary"), std::nullopt);
    EXPECT_EQ(Ask(at(), "/icon.png", "gzip").contentType, "image/png");
}

TEST_F(SiteFileAnswers, TagsAndDatesGive304UntilTheContentChanges) {
    SiteFiles& files = at();
    const SiteAnswer first = Ask(files, "/");
    const std::string tag = HeaderIn(first, "ETag").value_or("");
    const std::string modified = HeaderIn(first, "Last-Modified").value_or("");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(HeaderIn(Ask(files, "/"), "ETag"), tag) << "the same content keeps its tag";
    // The tag matches as the second element of a list and with a weak mark put before it.
    const SiteAnswer kept = Ask(files, "/", std::nullopt, "\"other\", W/" + tag);
    EXPECT_EQ(kept.status, 304);
    EXPECT_EQ(HeaderIn(kept, "ETag"), tag);
    EXPECT_EQ(Ask(files, "/", std::nullopt, "*").status, 304);
    // The date sent back is the very one the answer gave, so an equal time counts as unchanged.
    // The 1994 date below is earlier than the file's and gets the page in full.
    EXPECT_EQ(Ask(files, "/", std::nullopt, std::nullopt, modified).status, 304);
    EXPECT_EQ(Ask(files, "/", std::nullopt, std::nullopt, "Sun, 06 Nov 1994 08:49:37 GMT").status, 200);
    // The date alone would give 304, as shown above; the tag that does not match overrides it.
    EXPECT_EQ(Ask(files, "/", std::nullopt, "\"other\"", modified).status, 200)
        << "If-Modified-Since counts only without If-None-Match";
    // A date that cannot be read is ignored, not answered as an error.
    EXPECT_EQ(Ask(files, "/", std::nullopt, std::nullopt, "no date").status, 200);
    // Written again, as a new build does: a new tag, and the old one no longer matches.
    writeBytes(site + "/index.html", "<title>Farrowick, the next</title>");
    // Both versions may be written within the same second, which Last-Modified cannot tell apart,
    // so the tag has to change with the content. The same SiteFiles object must notice the new
    // file without being made again.
    const SiteAnswer next = Ask(files, "/", std::nullopt, tag);
    EXPECT_EQ(next.status, 200);
    EXPECT_NE(HeaderIn(next, "ETag"), tag);
    EXPECT_EQ(SentBytes(next), "<title>Farrowick, the next</title>");
}

TEST_F(SiteFileAnswers, AreImmutableOnlyUnderANameThatCarriesTheirHash) {
    // The s suffix keeps the leading NUL; as a plain C string this literal would end before its
    // first letter.
    const std::string code = "\0asm program"s;
    const std::string hashed = "farrowick." + Sha256Hex(code).substr(0, 16) + ".wasm";
    writeBytes(site + "/" + hashed, code);
    writeBytes(site + "/" + hashed + ".br", "smaller");
    // This name has the right shape, 16 hex digits between dots, but not the digits of this
    // content's hash. If the shape alone decided, browsers would keep the file for a year without
    // asking again.
    writeBytes(site + "/farrowick.0123456789abcdef.wasm", code);
    const SiteAnswer named = Ask(at(), "/" + hashed);
    // 31536000 seconds are 365 days. Such a long life is sound only because new content would get
    // a new hash and so a new name.
    EXPECT_EQ(HeaderIn(named, "Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(named.contentType, "application/wasm");
    EXPECT_EQ(HeaderIn(Ask(at(), "/" + hashed, "br"), "Cache-Control"), "public, max-age=31536000, immutable")
        << "its copies too, by the hash of what they unpack to";
    EXPECT_EQ(HeaderIn(Ask(at(), "/farrowick.0123456789abcdef.wasm"), "Cache-Control"), "no-cache")
        << "a hash that is not the content's";
}

TEST_F(SiteFileAnswers, RefuseBadTargetsOtherMethodsAndWhatIsNoPlainFile) {
    SiteFiles& files = at();
    writeBytes(folder / "secret.txt", "secret");
    // A link inside the site to a file outside it: the target looks harmless, so only a check of
    // the file itself can refuse it.
    std::filesystem::create_symlink(folder / "secret.txt", site + "/out.txt");
    // Opening a FIFO for reading normally blocks until something opens it for writing, so code
    // that simply opened it would hang this test.
    ASSERT_EQ(::mkfifo((site + "/pipe.js").c_str(), 0600), 0);
    struct Case {
        std::string target;
        std::string method;
        int status;
    };
    const Case cases[] = {
        {"/index.html%00.png", "GET", 400},
        {"/%2e%2e/secret.txt", "GET", 400},
        {"/index.html", "PUT", 405},
        {"/index.html", "POST", 405},
        {"/nothing.js", "GET", 404},
        {"/out.txt", "GET", 404},
        {"/pipe.js", "GET", 404},
        {"/inner", "GET", 404},
        {"/inner/", "GET", 404},
        {"/index.html", "HEAD", 200},
    };
    for (const Case& c : cases) {
        const SiteAnswer answer = Ask(files, c.target, "gzip", std::nullopt, std::nullopt, c.method);
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.target;
        // Two of the refused targets have to do with secret.txt, and one contains that word
        // itself, so an answer may neither leak the file nor repeat the target.
        EXPECT_EQ(answer.body.find("secret"), std::string::npos);
        // The file is open exactly when the status is 200. That includes HEAD, so at this level a
        // HEAD answer still carries its file; the server test below checks that no body is sent.
        EXPECT_EQ(answer.file.open(), c.status == 200) << c.target;
    }
    EXPECT_EQ(HeaderIn(Ask(files, "/index.html", std::nullopt, std::nullopt, std::nullopt, "PUT"), "Allow"),
              "GET, HEAD");
}

// Through the real server: the raw target is what is checked, HEAD and 304
// send no body, and a file goes out whole.
class SiteThroughTheServer : public ScratchFolder {};

TEST_F(SiteThroughTheServer, RefusesANulAndSendsCopiesHeadsAnd304s) {
    const std::string site = (folder / "site").string();
    std::filesystem::create_directories(site);
    std::filesystem::create_directories(folder / "data");
    const std::string page(20000, 'p');
    writeBytes(site + "/index.html", page);
    writeBytes(site + "/index.html.br", "brotli bytes");
    ASSERT_EQ(::mkfifo((site + "/pipe.js").c_str(), 0600), 0);
    // Port 0 lets the system pick a free port, so the real one has to be asked of the server once
    // it is ready.
    BoardProcess server({"--port", "0", "--site", site, "--data", (folder / "data").string(), "--workers", "0"});
    ASSERT_TRUE(server.ready());
    const int port = server.port();
    // The line goes out as written, so %00 reaches the server still encoded. Each extra header
    // must bring its own \r\n, because the last \r\n added here is the blank line that ends the
    // request.
    const auto request = [&](const std::string& line, const std::string& headers = "") {
        return SendRaw(port, line + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n");
    };
    const HttpAnswer nul = request("GET /index.html%00.png");
    EXPECT_EQ(nul.status, 400);
    // The page is nothing but the letter p, so a run of them in the body would mean that
    // index.html was served after all, with the path cut at the NUL.
    EXPECT_EQ(nul.body.find("ppp"), std::string::npos);
    // The same refusal holds for the API's targets, not just for the site's files.
    EXPECT_EQ(request("GET /api/board%00").status, 400);
    EXPECT_EQ(request("GET /pipe.js").status, 404) << "a FIFO is never opened for reading";

    const HttpAnswer whole = request("GET /");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, page);
    const HttpAnswer br = request("GET /index.html", "Accept-Encoding: gzip, br\r\n");
    EXPECT_EQ(br.body, "brotli bytes");
    EXPECT_NE(br.head.find("\r\nContent-Encoding: br"), std::string::npos) << br.head;
    EXPECT_NE(br.head.find("\r\nVary: Accept-Encoding"), std::string::npos) << br.head;

    const HttpAnswer head = request("HEAD /index.html");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    // HEAD must give the length a GET would have sent, 20000 for the uncompressed page, even
    // though its own body is empty.
    EXPECT_NE(head.head.find("\r\nContent-Length: 20000"), std::string::npos) << head.head;
    const size_t tagAt = head.head.find("\r\nETag: ");
    ASSERT_NE(tagAt, std::string::npos);
    // The search text "\r\nETag: " is 8 characters long, so with tagAt at 100 the tag starts at
    // 108, and a line end found at 126 gives it 18 characters. The search for that end starts at
    // tagAt + 2, past the \r\n that comes before the header's name, which it would otherwise find
    // first.
    const std::string tag = head.head.substr(tagAt + 8, head.head.find("\r\n", tagAt + 2) - tagAt - 8);
    // The tag came from a HEAD for /index.html without Accept-Encoding, and this GET for / asks
    // for the same plain page, so the two must agree on it.
    const HttpAnswer kept = request("GET /", "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(kept.status, 304);
    EXPECT_EQ(kept.body, "");
    // An ordinary request after the refusals and the answers without a body shows that none of
    // them left the server stuck or stopped.
    EXPECT_EQ(request("GET /").status, 200) << "the server goes on";
}

} // namespace
