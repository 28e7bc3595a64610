// Whose request is it? The peer's address, or, when the peer is a proxy the
// operator trusts (--trusted-proxy), the address that proxy saw, from
// X-Forwarded-For. This address is what the rate limits and the work bounds
// count by.
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An address, or a network as ADDRESS/BITS. IPv4 addresses mapped into IPv6
// (::ffff:1.2.3.4) are the IPv4 addresses they carry.
struct AddressRange {
    bool v6 = false;
    std::array<uint8_t, 16> bytes{};
    int bits = 0;
};

std::optional<AddressRange> ParseAddressRange(const std::string& text);

class TrustedProxies {
public:
    TrustedProxies() = default;
    explicit TrustedProxies(std::vector<AddressRange> ranges) : ranges_(std::move(ranges)) {}
    bool empty() const { return ranges_.empty(); }
    bool Contains(const std::string& address) const;

private:
    std::vector<AddressRange> ranges_;
};

// An address as text, in one spelling for each (IPv4 mapped into IPv6 as
// IPv4); "" for an address of another family.
std::string AddressText(const sockaddr* address);

// The client's address. forwardedFor holds every X-Forwarded-For header of
// the request, in their order. Only when the peer is trusted, the right-most
// address of that list that is not itself a trusted proxy (the left-most when
// all are); an entry that is no address stops the walk at the proxy that
// wrote it.
std::string ClientAddressOf(const std::string& peer, const std::vector<std::string>& forwardedFor,
                            const TrustedProxies& trusted);
