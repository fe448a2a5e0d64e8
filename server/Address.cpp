#include "server/Address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qm::board {

bool IsAddress(const std::string& text) {
  unsigned char buf[16];
  return ::inet_pton(AF_INET, text.c_str(), buf) == 1 || ::inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
  auto trusted = [&](const std::string& a) {
    return std::find(trustedProxies.begin(), trustedProxies.end(), a) != trustedProxies.end();
  };
  if (forwardedFor.empty() || !trusted(peer)) return peer;
  // Each proxy appends the address it heard from: read from the right, the
  // first that is not a trusted proxy is the client. What lies to the left
  // of it was written by the client and proves nothing.
  std::string rest = forwardedFor;
  while (!rest.empty()) {
    const size_t comma = rest.rfind(',');
    std::string item = comma == std::string::npos ? rest : rest.substr(comma + 1);
    rest = comma == std::string::npos ? std::string() : rest.substr(0, comma);
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (!IsAddress(item)) return peer;
    if (!trusted(item)) return item;
  }
  return peer;
}

std::string LimitKey(const std::string& address) {
  unsigned char a[16];
  if (::inet_pton(AF_INET6, address.c_str(), a) != 1) return address;
  static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(a, mapped, sizeof mapped) == 0) {
    char v4[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, a + 12, v4, sizeof v4);
    return v4;
  }
  std::memset(a + 8, 0, 8);
  char v6[INET6_ADDRSTRLEN];
  ::inet_ntop(AF_INET6, a, v6, sizeof v6);
  return std::string(v6) + "/64";
}

}  // namespace qm::board
