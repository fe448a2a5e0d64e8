#pragma once
// A headless Chromium for the tests, driven over its DevTools protocol on a
// pipe (--remote-debugging-pipe: commands on its descriptor 3, answers on
// 4, each a JSON text ended by a NUL), so no WebSocket client is needed. It
// runs with a fresh profile in a temporary folder, and is stopped (its
// process group, by its id) and the folder removed at the end.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm::boardtest {

class Chromium {
 public:
  Chromium(int width = 1100, int height = 900);
  ~Chromium();
  Chromium(const Chromium&) = delete;
  Chromium& operator=(const Chromium&) = delete;

  // Empty when the browser is up and a page is attached.
  const std::string& error() const { return _error; }

  // One command on the page; its "result", or null with error() set.
  nlohmann::json Call(const std::string& method, const nlohmann::json& params = nlohmann::json::object());
  // Opens `url` and waits until `ready` (a script) is true, up to `seconds`.
  bool Open(const std::string& url, const std::string& ready, double seconds = 30);
  // A script's value.
  nlohmann::json Eval(const std::string& script);
  // Waits until a script is true.
  bool WaitFor(const std::string& script, double seconds);
  // A PNG of the page, or of the box (x, y, width, height) on it.
  std::string Screenshot();
  std::string Screenshot(double x, double y, double width, double height);

 private:
  bool Send(const nlohmann::json& message);
  nlohmann::json Read(double seconds);
  nlohmann::json Raw(const std::string& method, const nlohmann::json& params, bool onPage);

  std::string _dir, _error, _session, _buffer;
  int _pid = -1;
  int _to = -1, _from = -1;
  int64_t _next = 0;
};

// A PNG's pixels, 0xRRGGBBAA, top row first; empty when it cannot be read.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
Picture DecodePng(const std::string& png);
std::string FromBase64(const std::string& text);

}  // namespace qm::boardtest
