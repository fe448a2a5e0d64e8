#pragma once
// Rate limits: a bucket of tokens a key (a player, an address) that fills
// at `count` a `window` and holds at most `count`.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qm::board {

class RateLimit {
 public:
  RateLimit(int count, double windowSeconds) : _capacity(count), _perSecond(count / windowSeconds) {}

  // True when `key` may go on now; otherwise `retryAfter` is the seconds
  // until a token is there.
  bool Take(const std::string& key, int& retryAfter) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard lock(_mutex);
    if (_buckets.size() > kMaxKeys) Prune(now);
    auto [it, fresh] = _buckets.try_emplace(key, Bucket{_capacity, now});
    Bucket& b = it->second;
    if (!fresh) b.tokens = std::min(_capacity, b.tokens + (now - b.at) * _perSecond);
    b.at = now;
    if (b.tokens >= 1) {
      b.tokens -= 1;
      return true;
    }
    retryAfter = static_cast<int>((1 - b.tokens) / _perSecond) + 1;
    return false;
  }

 private:
  static constexpr size_t kMaxKeys = 100000;
  struct Bucket {
    double tokens, at;
  };
  // Keys whose bucket has filled again hold nothing worth keeping.
  void Prune(double now) {
    for (auto it = _buckets.begin(); it != _buckets.end();)
      it = it->second.tokens + (now - it->second.at) * _perSecond >= _capacity ? _buckets.erase(it) : std::next(it);
  }
  double _capacity, _perSecond;
  std::mutex _mutex;
  std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace qm::board
