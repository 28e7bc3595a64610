/*
 * Turns addresses and networks, from text or from a socket, into one fixed byte form, and decides
 * from them which address a request counts under. Both ways in reduce an IPv4 address mapped into
 * IPv6 to its four bytes, so one client compares equal however it was written. ClientAddressOf
 * splits the X-Forwarded-For headers into entries and walks them from the right for as long as
 * they name trusted proxies. Nothing here keeps state between calls, and text that does not parse
 * yields no address rather than an exception.
 */
#include "board/client_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>

namespace {

constexpr std::array<uint8_t, 12> v4MappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// One address, without a network's bits.
std::optional<AddressRange> ParseAddress(const std::string& text) {
    AddressRange a;
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        // inet_pton leaves the most significant byte first, which is the order that Within's
        // comparison of leading bits needs.
        std::memcpy(a.bytes.data(), &v4, 4);
        a.bits = 32;
        return a;
    }
    if (::inet_pton(AF_INET6, text.c_str(), &v6) != 1) return std::nullopt;
    std::memcpy(a.bytes.data(), &v6, 16);
    if (std::equal(v4MappedPrefix.begin(), v4MappedPrefix.end(), a.bytes.begin())) {
        std::memmove(a.bytes.data(), a.bytes.data() + 12, 4);
        std::fill(a.bytes.begin() + 4, a.bytes.end(), 0);
        a.bits = 32;
        return a;
    }
    a.v6 = true;
    a.bits = 128;
    return a;
}

std::string Text(const AddressRange& a) {
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(a.v6 ? AF_INET6 : AF_INET, a.bytes.data(), text, sizeof text);
    return text;
}

bool Within(const AddressRange& address, const AddressRange& range) {
    if (address.v6 != range.v6) return false;
    const int whole = range.bits / 8;
    if (!std::equal(range.bytes.begin(), range.bytes.begin() + whole, address.bytes.begin())) return false;
    const int rest = range.bits % 8;
    // A /128 gives whole = 16, one past the last byte, so the return here also keeps the index
    // below in range.
    if (rest == 0) return true;
    const auto mask = static_cast<uint8_t>(0xff << (8 - rest));
    return (address.bytes[static_cast<size_t>(whole)] & mask) == (range.bytes[static_cast<size_t>(whole)] & mask);
}

std::string Trimmed(const std::string& text, size_t from, size_t to) {
    while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
    return text.substr(from, to - from);
}

// An entry of X-Forwarded-For: an address, or one with its port as some
// proxies write it (1.2.3.4:5678, [2001:db8::1]:5678, [2001:db8::1]).
std::optional<AddressRange> ParseForwarded(const std::string& entry) {
    if (entry.starts_with("[")) {
        const size_t close = entry.find(']');
        if (close == std::string::npos) return std::nullopt;
        const std::string after = entry.substr(close + 1);
        if (!after.empty() &&
            !(after[0] == ':' && after.size() > 1 && after.find_first_not_of("0123456789", 1) == std::string::npos)) {
            return std::nullopt;
        }
        return ParseAddress(entry.substr(1, close - 1));
    }
    const size_t colon = entry.find(':');
    if (colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos) {
        return ParseAddress(entry.substr(0, colon)); // IPv4 with a port
    }
    return ParseAddress(entry);
}

} // namespace

std::optional<AddressRange> ParseAddressRange(const std::string& text) {
    const size_t slash = text.find('/');
    std::optional<AddressRange> range = ParseAddress(text.substr(0, slash));
    if (!range || slash == std::string::npos) return range;
    // A colon before the slash in what came out as IPv4 means the mapped spelling, whose bits
    // count from the start of the IPv6 address. Without a colon find gives npos, which is not
    // below slash.
    const bool mapped = !range->v6 && text.find(':') < slash;
    int bits = 0;
    const char* first = text.data() + slash + 1;
    const char* last = text.data() + text.size();
    const auto [end, failure] = std::from_chars(first, last, bits);
    // from_chars stops at the first character that is no digit, so "8x" fails on end != last. It
    // does take a minus sign, which the range check below refuses.
    if (first == last || failure != std::errc() || end != last) return std::nullopt;
    if (mapped) bits -= 96; // ::ffff:10.0.0.0/104 is 10.0.0.0/8
    if (bits < 0 || bits > (range->v6 ? 128 : 32)) return std::nullopt;
    // Address bits beyond the prefix stay as written; Within ignores them on both sides.
    range->bits = bits;
    return range;
}

bool TrustedProxies::Contains(const std::string& address) const {
    const std::optional<AddressRange> a = ParseAddress(address);
    if (!a) return false;
    for (const AddressRange& range : ranges_) {
        if (Within(*a, range)) return true;
    }
    return false;
}

std::string AddressText(const sockaddr* address) {
    if (address == nullptr) return "";
    AddressRange a;
    if (address->sa_family == AF_INET) {
        std::memcpy(a.bytes.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
    } else if (address->sa_family == AF_INET6) {
        std::memcpy(a.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
        a.v6 = !std::equal(v4MappedPrefix.begin(), v4MappedPrefix.end(), a.bytes.begin());
        if (!a.v6) {
            std::memmove(a.bytes.data(), a.bytes.data() + 12, 4);
            std::fill(a.bytes.begin() + 4, a.bytes.end(), 0);
        }
    } else {
        return "";
    }
    return Text(a);
}

std::string ClientAddressOf(const std::string& peer, const std::vector<std::string>& forwardedFor,
                            const TrustedProxies& trusted) {
    if (trusted.empty() || !trusted.Contains(peer)) return peer;
    std::vector<std::string> entries;
    for (const std::string& header : forwardedFor) {
        // After the last entry comma is the header's size and from becomes one more, which ends
        // the loop. Doubled or trailing commas give empty entries, which are dropped.
        for (size_t from = 0; from <= header.size();) {
            const size_t comma = std::min(header.find(',', from), header.size());
            if (std::string entry = Trimmed(header, from, comma); !entry.empty()) entries.push_back(std::move(entry));
            from = comma + 1;
        }
    }
    std::string client = peer;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::optional<AddressRange> address = ParseForwarded(*it);
        if (!address) break; // the proxy that wrote it is the last one known
        client = Text(*address);
        if (!trusted.Contains(client)) break;
    }
    return client;
}
