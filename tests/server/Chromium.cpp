/*
 * Starts a headless Chromium and drives one page in it by JSON messages over two pipes. The
 * constructor forks the browser, makes a page and attaches to it; the session id it gets back is
 * what Call needs to address that page. Commands go through Raw, which sends one with a fresh id
 * and reads until the answer with that id comes, while Read cuts the byte stream into messages.
 * Eval, WaitFor, Open and Screenshot are built on Call. It is a strict exchange of one command at
 * a time over a shared buffer, with no locking. FromBase64 and DecodePng turn a screenshot into
 * pixels.
 */
#include "Chromium.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace qm::boardtest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Seconds on the steady clock, so a change of the system's time does not move a deadline.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Debian's chromium, on PATH or where the package puts it.
std::string FindChromium() {
  if (const char* path = std::getenv("PATH")) {
    std::string dirs = path;
    size_t start = 0;
    // With "/a:/b" the entries start at 0 and 3; after the last one start is 6, past the size of
    // 5, and the loop ends.
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string candidate = dirs.substr(start, end - start) + "/chromium";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
  }
  return ::access("/usr/bin/chromium", X_OK) == 0 ? "/usr/bin/chromium" : std::string();
}

}  // namespace

// A step that fails sets _error and returns; the destructor then cleans up whatever had been
// started, going by _to, _from, _pid and _dir.
Chromium::Chromium(int width, int height) {
  const std::string program = FindChromium();
  if (program.empty()) {
    _error = "chromium is not installed (tools/install-deps.sh test installs it)";
    return;
  }
  char tmpl[] = "/tmp/qm-chromium-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    _error = "no temporary folder";
    return;
  }
  _dir = tmpl;
  std::vector<std::string> args = {program,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--disable-extensions",
                                   "--mute-audio",
                                   "--hide-scrollbars",
                                   "--remote-debugging-pipe",
                                   "--user-data-dir=" + _dir + "/profile",
                                   "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
  // Its sandbox refuses to run as root; as anyone else it stays on.
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("about:blank");
  int toChrome[2], fromChrome[2];
  if (::pipe(toChrome) != 0 || ::pipe(fromChrome) != 0) {
    _error = "no pipes";
    return;
  }
  // The pointers lead into the strings of args, so args must not change from here on. It is all
  // built before the fork, leaving the child little to do before execv.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = _dir + "/chromium.log";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // Its commands on 3, its answers on 4.
    ::dup2(toChrome[0], 3);
    ::dup2(fromChrome[1], 4);
    // The child drops its spare copies of the pipe ends. If it kept the writing end of its own
    // command pipe, it would never see that pipe close.
    for (int fd : {toChrome[0], toChrome[1], fromChrome[0], fromChrome[1]})
      if (fd > 4) ::close(fd);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(toChrome[0]);
  ::close(fromChrome[1]);
  // The parent has closed the child's ends, so read() reports the end of the stream once the
  // browser has gone.
  _to = toChrome[1];
  _from = fromChrome[0];
  _pid = pid;
  if (pid < 0) {
    _error = "cannot start chromium";
    return;
  }
  // There is no session yet, so these two commands go to the browser itself and not to a page.
  const json target = Raw("Target.createTarget", {{"url", "about:blank"}}, false);
  if (!target.is_object() || !target.contains("targetId")) {
    if (_error.empty()) _error = "chromium made no page";
    return;
  }
  // With "flatten" the page's messages travel on the same pipe, told apart by their sessionId.
  const json attached = Raw("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}}, false);
  if (!attached.is_object() || !attached.contains("sessionId")) {
    if (_error.empty()) _error = "cannot attach to chromium's page";
    return;
  }
  _session = attached["sessionId"];
  Call("Page.enable");
  Call("Runtime.enable");
  // A scale factor of 1 makes one CSS pixel one pixel of a screenshot.
  Call("Emulation.setDeviceMetricsOverride",
       {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

// The signals go to the process group, which the child made for itself with setpgid, so the
// browser's helper processes in it get them too. It has about 5 seconds (50 times 100 ms) to end
// before SIGKILL. If the loop has already reaped it, the second waitpid gives -1, not 0, and the
// kill is skipped.
Chromium::~Chromium() {
  if (_to >= 0) ::close(_to);
  if (_from >= 0) ::close(_from);
  if (_pid > 0) {
    ::kill(-_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(_pid, &status, WNOHANG) == 0; ++i) ::usleep(100000);
    if (::waitpid(_pid, &status, WNOHANG) == 0) {
      ::kill(-_pid, SIGKILL);
      ::waitpid(_pid, &status, 0);
    }
  }
  std::error_code ec;
  if (!_dir.empty()) fs::remove_all(_dir, ec);
}

// The closing NUL is part of the message and is counted in the size. A pipe may take just a part,
// so the loop writes on from `done`.
bool Chromium::Send(const json& message) {
  std::string text = message.dump();
  text.push_back('\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(_to, text.data() + done, text.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// One read may bring several messages or half of one: what follows the first NUL stays in _buffer
// for the next call. Null means that time ran out or the pipe failed or closed; a message that is
// not JSON gives a discarded value, which is not null, and Raw passes over it.
json Chromium::Read(double seconds) {
  const double deadline = Now() + seconds;
  for (;;) {
    const size_t end = _buffer.find('\0');
    if (end != std::string::npos) {
      json j = json::parse(_buffer.substr(0, end), nullptr, false);
      _buffer.erase(0, end + 1);
      return j;
    }
    const double left = deadline - Now();
    if (left <= 0) return nullptr;
    pollfd p{_from, POLLIN, 0};
    // The 1 added keeps a rest of under a millisecond from becoming a wait of 0, which would spin
    // until the deadline.
    if (::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[65536];
    const ssize_t n = ::read(_from, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return nullptr;
    }
    _buffer.append(buf, static_cast<size_t>(n));
  }
}

// Ids count up from 1, so a late answer to a call that was given up has a lower id and is dropped.
json Chromium::Raw(const std::string& method, const json& params, bool onPage) {
  const int64_t id = ++_next;
  json message{{"id", id}, {"method", method}, {"params", params}};
  if (onPage) message["sessionId"] = _session;
  if (!Send(message)) {
    _error = "chromium is not listening";
    return nullptr;
  }
  // A loaded machine starts a browser slowly: the first call waits longer.
  const double deadline = Now() + (id == 1 ? 240 : 90);
  while (Now() < deadline) {
    json answer = Read(deadline - Now());
    if (answer.is_null()) break;
    // Events come between the answers; only the answer to this call counts.
    if (!answer.contains("id") || answer["id"] != id) continue;
    if (answer.contains("error")) {
      _error = method + ": " + answer["error"].dump();
      return nullptr;
    }
    // A command that returns nothing gives an empty object, so null means failure.
    return answer.value("result", json::object());
  }
  _error = method + ": no answer from chromium";
  return nullptr;
}

json Chromium::Call(const std::string& method, const json& params) { return Raw(method, params, true); }

// A promise is waited for and its value returned. A script whose value is undefined gives null, as
// a failed one does.
json Chromium::Eval(const std::string& script) {
  const json r = Call("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}, {"awaitPromise", true}});
  if (!r.is_object() || !r.contains("result")) return nullptr;
  if (r.contains("exceptionDetails")) {
    _error = "the script failed: " + r["exceptionDetails"].dump();
    return nullptr;
  }
  return r["result"].value("value", json());
}

// The !! makes a plain true or false of any value, so a non-empty string counts as true. A script
// that throws, perhaps because the page is not ready, gives null and is tried again.
bool Chromium::WaitFor(const std::string& script, double seconds) {
  const double deadline = Now() + seconds;
  while (Now() < deadline) {
    if (Eval("!!(" + script + ")") == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// dump() makes the URL a quoted script string. It must be written just as location.href will show
// it: a bare host needs its closing slash, and a page that redirects elsewhere runs into the
// timeout.
bool Chromium::Open(const std::string& url, const std::string& ready, double seconds) {
  if (Call("Page.navigate", {{"url", url}}).is_null()) return false;
  // The old page may still answer for a moment: wait for the new one's address too.
  return WaitFor("location.href === " + json(url).dump() + " && document.readyState === 'complete' && (" + ready + ")",
                 seconds);
}

std::string Chromium::Screenshot() {
  const json r = Call("Page.captureScreenshot", {{"format", "png"}});
  return r.is_object() && r.contains("data") ? FromBase64(r["data"]) : std::string();
}

std::string Chromium::Screenshot(double x, double y, double width, double height) {
  const json r =
      Call("Page.captureScreenshot",
           {{"format", "png"}, {"clip", {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"scale", 1}}}});
  return r.is_object() && r.contains("data") ? FromBase64(r["data"]) : std::string();
}

// Each character adds 6 bits, and a byte is taken once 8 are there. In "TWFu", T (19) and W (22)
// make 1238 in 12 bits; shifted right by 4 that is 77, "M", and 4 bits wait for the next
// character. Old bits left in acc do no harm, as the mask keeps the low 8.
std::string FromBase64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const size_t v = alphabet.find(c);
    if (v == std::string::npos) continue;  // '=' and line ends
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

Picture DecodePng(const std::string& png) {
  Picture p;
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  // The 1 makes IMG_Load_RW close rw itself, also when loading fails.
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!loaded) return p;
  // RGBA8888 is a packed format: read as a uint32_t, a pixel is 0xRRGGBBAA whatever the machine's
  // byte order.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return p;
  p.width = rgba->w;
  p.height = rgba->h;
  p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
  // Row by row, because the surface's pitch may be wider than its pixels, while the picture's rows
  // have no gaps.
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width)],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                static_cast<size_t>(p.width) * 4);
  SDL_FreeSurface(rgba);
  return p;
}

}  // namespace qm::boardtest
