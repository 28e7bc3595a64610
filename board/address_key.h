// Who a request counts against: the client's address, grouped as one owner
// holds addresses (an IPv6 client has a whole /64), and the key the store
// counts its pending work under, so that the store keeps no address.
#pragma once

#include <string>

// The address as its owner's group: an IPv4 address as it is (also when
// written as an IPv4-mapped IPv6 address), an IPv6 address as its /64
// ("2001:db8:1:2::/64"); any other text as it is.
std::string AddressGroupOf(const std::string& address);
// An HMAC-SHA256 of the address's group under secret, in hex: the same on
// every front end that shares the secret, and no address to whoever reads
// the store.
std::string AddressKeyOf(const std::string& address, const std::string& secret);
