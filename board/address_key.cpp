/*
 * Reduces a client's address to the text it is counted under and turns that text into a keyed
 * hash, so that two addresses of one /64 share a key.
 */
#include "board/address_key.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>

std::string AddressGroupOf(const std::string& address) {
    in6_addr six{};
    // A dotted IPv4 address does not parse as IPv6 and leaves here unchanged, the same text its
    // mapped form gives below.
    if (::inet_pton(AF_INET6, address.c_str(), &six) != 1) return address;
    char text[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&six)) {
        in_addr four{};
        std::memcpy(&four, six.s6_addr + 12, sizeof four);
        return ::inet_ntop(AF_INET, &four, text, sizeof text) != nullptr ? text : address;
    }
    // Clearing the last 8 of the 16 bytes leaves the 64-bit prefix.
    std::memset(six.s6_addr + 8, 0, 8);
    return ::inet_ntop(AF_INET6, &six, text, sizeof text) != nullptr ? std::string(text) + "/64" : address;
}

std::string AddressKeyOf(const std::string& address, const std::string& secret) {
    // Its own words before the address: no other HMAC of the secret (a day's
    // clock) is ever of the same text.
    const std::string text = "address " + AddressGroupOf(address);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &size);
    static const char digits[] = "0123456789abcdef";
    std::string key;
    // Keeps 16 of the digest's 32 bytes, which makes 32 hex digits.
    for (unsigned int i = 0; i < 16 && i < size; ++i) {
        key += digits[digest[i] >> 4];
        key += digits[digest[i] & 15];
    }
    return key;
}
