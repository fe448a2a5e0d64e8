#pragma once
// Who a request comes from, for the limits per address and the log.

#include <string>
#include <vector>

namespace qm::board {

// The address a request speaks for: the peer, or, when the peer is one of
// `trustedProxies`, the nearest address in X-Forwarded-For that is not a
// trusted proxy itself. Empty `forwardedFor` or a text that is not an
// address leaves the peer's.
std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// The key an address is limited by: an IPv4 address as it is, an IPv6
// address by its /64 (one household or one machine is given a /64 as
// readily as one address), an IPv4 address mapped into IPv6 as the IPv4.
std::string LimitKey(const std::string& address);

// Whether `text` is an IPv4 or IPv6 address.
bool IsAddress(const std::string& text);

}  // namespace qm::board
