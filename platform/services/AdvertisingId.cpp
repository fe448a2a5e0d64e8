/*
 * Hands callers an identifier that is kept in a file in the data folder and made on first need.
 * Requests wait in one list shared by all scenes; a system added to the requesting scene calls
 * DeliverPending() at the end of its frame. That answers the whole list from a single
 * LoadOrCreate(), so everyone in a batch gets the same identifier. Without a data folder, or when
 * the file's place cannot be used, an identifier held in memory serves for the session.
 */
#include "platform/services/AdvertisingId.h"

#include <filesystem>
#include "platform/core/Files.h"

#include <cctype>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"

namespace qm {

namespace {
// The scene pointer is only compared, to find the requests to drop; it is not owned.
struct Request {
  Scene* scene;
  AdvertisingId::Callback callback;
};
std::vector<Request>& Pending() {
  static std::vector<Request> pending;
  return pending;
}

// Answers at the end of the frame after the request, like a platform
// callback; requests die with their scene, whose components they call back.
class AdvertisingIdAnswer : public SceneSystem {
 public:
  explicit AdvertisingIdAnswer(Scene* scene) : _scene(scene) {}
  ~AdvertisingIdAnswer() override {
    auto& p = Pending();
    std::erase_if(p, [this](const Request& r) { return r.scene == _scene; });
  }
  void OnFrameEnd() override { AdvertisingId::DeliverPending(); }

 private:
  Scene* _scene;
};

// Checks the shape only: 36 characters, hyphens at the four fixed places, hex digits of either
// case elsewhere. The version and variant digits are not looked at.
bool WellFormed(const std::string& id) {
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (id[i] != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(id[i]))) {
      return false;
    }
  }
  return true;
}

// Not the game's shared random source: drawing from it would shift every
// seeded sequence the game relies on.
std::string NewUuid() {
  std::random_device rd;
  unsigned char b[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t r = rd();
    for (int j = 0; j < 4; ++j) b[i + j] = static_cast<unsigned char>(r >> (8 * j));
  }
  // Marks a version 4 (random) UUID: 0xab in byte 6 becomes 0x4b, and 0xff in byte 8 becomes 0xbf.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}
}  // namespace

bool AdvertisingId::RequestAdvertisingIdentifierAsync(Scene& scene, Callback callback) {
  if (!callback) return false;
  if (!scene.GetSystem<AdvertisingIdAnswer>()) scene.AddSystem<AdvertisingIdAnswer>(&scene);
  Pending().push_back({&scene, std::move(callback)});
  return true;
}

size_t AdvertisingId::pendingCount() { return Pending().size(); }

void AdvertisingId::DeliverPending() {
  if (Pending().empty()) return;
  std::vector<Request> now;
  // Taken out before any callback runs: a callback that asks again adds to the fresh list, not to
  // the one being walked, and is answered at a later delivery.
  now.swap(Pending());
  std::string error;
  std::string id = LoadOrCreate(error);
  for (auto& r : now) r.callback(id, true, error);
}

// Returns an identifier in every case. The error is filled in only when there is no data folder or
// the new file cannot be written; the other session-only cases just log a warning.
std::string AdvertisingId::LoadOrCreate(std::string& error) {
  const std::string& dir = Application::dataPath();
  if (dir.empty()) {
    error = "no data folder: the identifier lasts for this session only";
    // Static, so that repeated requests in one session get the same value.
    static const std::string sessionId = NewUuid();
    return sessionId;
  }
  const std::string path = dir + "/" + kFileName;
  if (Files::NotARegularFile(path)) {
    // Not ours to replace: a session identifier, and the file left as it is.
    EngineLog::Warning(Str("the advertising identifier ", path,
                           " is not a regular file; it is left alone and a new identifier lasts for this session"));
    static const std::string sessionId = NewUuid();
    return sessionId;
  }
  std::error_code ec;
  // symlink_status looks at a link itself, so a link to a missing target still counts as something
  // being there.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    std::string why;
    if (auto text = Files::ReadAll(path, 4096, why)) {
      const std::string id = text->substr(0, text->find('\n'));
      if (WellFormed(id)) {
        Files::MakePrivateFile(path);  // one written by an older game may be readable by all
        return id;
      }
      // The read itself succeeded, so the warning below needs a reason of its own.
      why = "not an identifier";
    }
    // Damaged or unreadable: moved aside and said, never written over.
    std::string moveWhy;
    const std::string aside = Files::MoveAside(path, moveWhy);
    if (aside.empty()) {
      EngineLog::Warning(Str("the advertising identifier ", path, " cannot be read (", why, ") nor moved aside (",
                             moveWhy, "); a new identifier lasts for this session"));
      static const std::string sessionId = NewUuid();
      return sessionId;
    }
    EngineLog::Warning(Str("the advertising identifier ", path, " cannot be read (", why, "); it was moved to ", aside,
                           " and a new one is made"));
  }
  std::string id = NewUuid();
  std::string why;
  // The line end added here is what the reading side cuts off; mode 0600 lets only the owner read
  // and write the file.
  if (!Files::WriteAtomically(path, id + "\n", 0600, why))
    error = "cannot store the identifier in " + path + ": " + why;
  return id;
}

}  // namespace qm
