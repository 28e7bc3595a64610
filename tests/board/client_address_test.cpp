// The client's address behind trusted proxies, and the log's values, which
// a client chooses in part.
#include <gtest/gtest.h>

#include <netinet/in.h>

#include "board/client_address.h"
#include "board/request_log.h"

namespace {

// Each row gives the connection's own address, its forwarded headers and the client expected. The
// expected values follow a walk from the right: trusted addresses are stepped over, and the first
// untrusted one is the client. An entry that is no address ends the walk at the last address
// known.
TEST(ClientAddress, TheRightMostAddressNoTrustedProxyWrote) {
    std::vector<AddressRange> ranges;
    for (const char* text : {"10.0.0.0/8", "192.0.2.7", "2001:db8::/32", "::ffff:172.16.0.0/108"}) {
        const std::optional<AddressRange> range = ParseAddressRange(text);
        // An assertion that ends the test, since the next line dereferences the range.
        ASSERT_TRUE(range) << text;
        ranges.push_back(*range);
    }
    const TrustedProxies trusted(ranges);
    struct Case {
        const char* peer;
        // One string for each header, in order; a string may itself hold several addresses with
        // commas between them.
        std::vector<std::string> forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"203.0.113.9", {"198.51.100.1"}, "203.0.113.9"}, // not a proxy: its header is the client's own words
        {"192.0.2.7", {}, "192.0.2.7"},
        {"192.0.2.7", {"198.51.100.1"}, "198.51.100.1"},
        {"192.0.2.7", {"6.6.6.6, 198.51.100.1"}, "198.51.100.1"},             // the left is what the client sent
        {"192.0.2.7", {"198.51.100.1 ,10.9.9.9,\t10.0.0.1"}, "198.51.100.1"}, // hops through more proxies
        {"192.0.2.7", {"6.6.6.6", "198.51.100.1, 172.16.3.4"}, "198.51.100.1"},
        {"10.0.0.5", {"10.0.0.1, 10.0.0.2"}, "10.0.0.1"}, // all proxies: the first
        {"192.0.2.7", {"198.51.100.1:4711"}, "198.51.100.1"},
        {"192.0.2.7", {"[2001:db9::1]:4711"}, "2001:db9::1"},
        {"192.0.2.7", {"2001:DB9:0::1"}, "2001:db9::1"},
        {"192.0.2.7", {"::ffff:198.51.100.1"}, "198.51.100.1"},
        {"2001:db8::5", {"198.51.100.1"}, "198.51.100.1"},
        {"192.0.2.7", {"6.6.6.6, unknown"}, "192.0.2.7"}, // garbage: the proxy is the last one known
        {"192.0.2.7", {"6.6.6.6, 198.51.100.1=x, 10.0.0.1"}, "10.0.0.1"},
        {"192.0.2.7", {"", " , "}, "192.0.2.7"},
        {"192.0.2.8", {"198.51.100.1"}, "192.0.2.8"},
        {"11.0.0.1", {"198.51.100.1"}, "11.0.0.1"},
    };
    for (const Case& c : cases) {
        // back() needs a header to look at, so the row without one is traced as an empty text.
        SCOPED_TRACE(std::string(c.peer) + " " + (c.forwardedFor.empty() ? "" : c.forwardedFor.back()));
        EXPECT_EQ(ClientAddressOf(c.peer, c.forwardedFor, trusted), c.client);
    }
    // With no trusted ranges the same proxy address counts as the client.
    EXPECT_EQ(ClientAddressOf("192.0.2.7", {"198.51.100.1"}, TrustedProxies()), "192.0.2.7");
}

TEST(ClientAddress, RangesAreWholeAddressesOrNetworks) {
    // The /95 is refused because a mapped IPv4 network needs its whole 96-bit prefix: one bit less
    // would reach beyond IPv4.
    for (const char* bad : {"", "localhost", "10.0.0.0/33", "10.0.0.0/", "10.0.0.0/-1", "10.0.0.0/8x", "::/129",
                            "1.2.3.4.5", "::ffff:10.0.0.0/95"}) {
        EXPECT_FALSE(ParseAddressRange(bad)) << bad;
    }
    const TrustedProxies trusted({*ParseAddressRange("10.128.0.0/9"), *ParseAddressRange("::1")});
    EXPECT_TRUE(trusted.Contains("10.200.1.1"));
    EXPECT_FALSE(trusted.Contains("10.100.1.1"));
    EXPECT_TRUE(trusted.Contains("::ffff:10.200.1.1"));
    EXPECT_TRUE(trusted.Contains("0:0::1"));
    EXPECT_FALSE(trusted.Contains("::2"));

    sockaddr_in6 mapped{};
    mapped.sin6_family = AF_INET6;
    // Ten zero bytes, two of 0xff, then the four bytes of the IPv4 address: the mapped form.
    const uint8_t bytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};
    std::copy(std::begin(bytes), std::end(bytes), mapped.sin6_addr.s6_addr);
    EXPECT_EQ(AddressText(reinterpret_cast<const sockaddr*>(&mapped)), "127.0.0.1") << "one spelling for each";
}

TEST(RequestLog, NoValueCanEndItsLineOrForgeAField) {
    // Each pair is a value and its logged form. Bytes outside printable ASCII are escaped one by
    // one, and 300 characters are cut to 256 with the dots inside the quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"/api/board", "/api/board"},
        {"", "\"\""},
        {"/a b", "\"/a b\""},
        {"/x status=200", "\"/x status=200\""},
        {"/\"q\"", "\"/\\\"q\\\"\""},
        {"/a\\b", "\"/a\\\\b\""},
        {"/a\nat=request", "\"/a\\x0aat=request\""},
        {"/\x7f\xc3\xa9\r", "\"/\\x7f\\xc3\\xa9\\x0d\""},
        {std::string(300, 'a'), "\"" + std::string(256, 'a') + "...\""},
    };
    for (const auto& [value, logged] : cases) EXPECT_EQ(LogfmtValue(value), logged) << value;
    EXPECT_EQ(RequestLogLine({"GET", "/api/board", 200, 3, "1.2.3.4", 512}),
              "at=request method=GET path=/api/board status=200 ms=3 client=1.2.3.4 bytes=512");
}

} // namespace
