#pragma once
// The device's advertising identifier, as the phone platforms hand it out: an
// asynchronous request whose answer (identifier, tracking-enabled flag, error
// text) arrives on the main thread at the end of a later frame. Ours is a
// random version-4 UUID made on first use and kept in `advertising-id.txt`
// in the data folder, so it stays the same between launches.

#include <functional>
#include <string>

namespace qm {

class Scene;

class AdvertisingId {
 public:
  static constexpr const char* kFileName = "advertising-id.txt";
  using Callback = std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;

  // Queues the request, answered at the end of a later frame of `scene`;
  // false (and no callback ever) without a callback to answer.
  static bool RequestAdvertisingIdentifierAsync(Scene& scene, Callback callback);

  // Answers every queued request now (the frame hook calls it; tests may too).
  static void DeliverPending();
  static size_t pendingCount();

  // The identifier kept in the data folder, made and stored when missing or
  // malformed. `error` gets a text when it could not be stored.
  static std::string LoadOrCreate(std::string& error);
};

}  // namespace qm
