/*
 * Turns a finished run and its step-by-step path into compact byte strings, and back again after
 * checking them. Both formats share one layout: a magic word, a format number, the fields as
 * variable-length numbers, then a CRC-32 of everything before it. The Put helpers append fields
 * and Reader takes them off in the same order, so an Encode and its Decode must change together,
 * along with kFormat. Reader keeps its first failure, which lets a Decode read straight through
 * and test for errors at the end. Loading goes through LoadChecked, which tells a file that isn't
 * there from one that can't be used.
 */
#include "game/records/RunRecord.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Files.h"

namespace qm {

namespace {

constexpr char kMagic[] = "QMRUN";
// Kept apart from sizeof, which would also count the terminating zero; that zero is not written to
// the record.
constexpr size_t kMagicLength = 5;

// Table-driven CRC-32 over the first n bytes of s. The length is separate so that a decoder can
// leave out the four checksum bytes at the end of the same string. The table is built once, on the
// first call.
uint32_t Crc32(const std::string& s, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ static_cast<unsigned char>(s[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Seven bits to a byte, lowest group first, with the top bit set on each byte that has another
// after it. 300 becomes AC 02: its low seven bits 2C with the top bit added, then 300 >> 7 = 2.
// Zero still takes one byte.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void PutText(std::string& out, const std::string& s) {
  PutVarint(out, s.size());
  out += s;
}

// Lowest byte first, by shifting, so the bytes don't depend on the machine's own byte order.
void PutFixed(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads what Encode wrote, stopping at the first fault with its place.
class Reader {
 public:
  // Holds a reference to s, which must outlive the reader. `end` is where the checksum begins, so
  // no field can run into it; `at` skips the magic word.
  Reader(const std::string& s, size_t end, size_t at = kMagicLength) : _s(s), _end(end), _at(at) {}
  bool ok() const { return _error.empty(); }
  const std::string& error() const { return _error; }
  size_t at() const { return _at; }

  // Returns 0 after any failure, earlier or new, so a caller may go on and check ok() later. `max`
  // is inclusive, and callers rely on it to keep counts and enum numbers in range before casting.
  uint64_t Varint(const char* what, uint64_t max) {
    uint64_t v = 0;
    for (int shift = 0; ok(); shift += 7) {
      if (_at >= _end) return Fail(what, "the record ends inside it");
      // Shifts run 0, 7, ... 63, which is ten bytes; an eleventh would shift by 70, undefined for
      // a 64-bit value.
      if (shift > 63) return Fail(what, "a number longer than 64 bits");
      const auto b = static_cast<unsigned char>(_s[_at++]);
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    if (ok() && v > max) return Fail(what, "larger than " + std::to_string(max));
    return v;
  }
  std::string Text(const char* what) {
    const size_t n = Varint(what, RunRecord::kMaxText);
    if (!ok()) return {};
    // Compares with what is left rather than adding n to the position; _at never passes _end, so
    // the subtraction can't wrap.
    if (_end - _at < n) return Fail(what, "the record ends inside it"), std::string();
    std::string t = _s.substr(_at, n);
    _at += n;
    return t;
  }
  uint64_t Fixed(const char* what, int bytes) {
    if (_end - _at < static_cast<size_t>(bytes)) return Fail(what, "the record ends inside it");
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(_s[_at++])) << (8 * i);
    return v;
  }
  uint64_t Fail(const char* what, const std::string& why) {
    // The first failure wins: later ones are usually its consequences and would hide the real
    // place.
    if (ok()) _error = std::string(what) + " (byte " + std::to_string(_at) + "): " + why;
    return 0;
  }

 private:
  const std::string& _s;
  size_t _end;
  size_t _at;
  std::string _error;
};

// Reads and decodes one of our files. A missing file is no error; one that
// is there but cannot be used is reported, and moved aside when asked.
template <class T>
std::optional<T> LoadChecked(const std::string& path, size_t limit, std::string& error, bool moveAside) {
  // An empty error together with nullopt is how the caller recognises that there was no file.
  error.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;  // none yet
  std::string why;
  std::optional<T> out;
  // `why` is filled by whichever stage failed, the read or the decoding, and ends up in the one
  // message below.
  if (auto bytes = Files::ReadAll(path, limit, why)) out = T::Decode(*bytes, why);
  if (out) return out;
  error = path + ": " + why;
  if (moveAside) {
    std::string moveError;
    const std::string aside = Files::MoveAside(path, moveError);
    error += aside.empty() ? "; it could not be moved aside: " + moveError : "; moved aside to " + aside;
  }
  return std::nullopt;
}

}  // namespace

// A checksum over the names and contents of the data files, so that a renamed file changes it as
// well as an edited one. Gives 0 when one of the listed files can't be read.
uint32_t RunRecord::DataFingerprint() {
  const std::string root = Application::assetsPath();
  std::vector<std::string> files = {"game.json", "levels.json", "catalogue.json", "rope.json"};
  std::vector<std::string> blocks;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root + "/blocks", ec))
    if (e.path().extension() == ".json") blocks.push_back("blocks/" + e.path().filename().string());
  // A directory is listed in no promised order; without the sort the same data could give
  // different fingerprints on two devices.
  std::sort(blocks.begin(), blocks.end());
  files.insert(files.end(), blocks.begin(), blocks.end());
  std::string all;
  for (const std::string& f : files) {
    std::string why;
    auto text = Files::ReadAll(root + "/" + f, Files::kDataLimit, why);
    if (!text) return 0;
    all += f;
    all += '\n';
    all += *text;
  }
  return Crc32(all, all.size());
}

// Counts the changes up to and including `step`; each flips the state, starting from released.
// With changes 0, 30, 45 the press is held at 29, released at 30 and held again from 45. The early
// break needs `changes` in rising order.
bool RunRecord::HeldAt(uint32_t step) const {
  bool held = false;
  for (uint32_t c : changes) {
    if (c > step) break;
    held = !held;
  }
  return held;
}

const char* RunRecord::EndName(End e) {
  switch (e) {
    case End::Drowned: return "Drowned";
    case End::Electrocuted: return "Electrocuted";
    case End::Finished: return "Finished";
  }
  return "?";
}

std::string RunRecord::ResultJson() const {
  char out[160];
  // Metres are made from whole centimetres without floating point, and %02u keeps the leading
  // zero: 1205 prints as 12.05. The end names are fixed words, so nothing needs escaping.
  std::snprintf(out, sizeof out, "{\"distance_m\":%u.%02u,\"diamonds\":%u,\"ended\":\"%s\",\"steps\":%u}",
                distanceCm / 100, distanceCm % 100, diamonds, EndName(end), steps);
  return out;
}

std::string RunRecord::Encode() const {
  std::string out(kMagic, kMagicLength);
  PutVarint(out, kFormat);
  PutText(out, gameVersion);
  PutFixed(out, data, 4);
  PutVarint(out, static_cast<uint32_t>(mode));
  PutVarint(out, static_cast<uint32_t>(seed));
  PutText(out, backpack);
  PutVarint(out, steps);
  PutVarint(out, changes.size());
  uint32_t last = 0;
  for (uint32_t c : changes) {
    // Changes at 0, 30, 45 are written as 0, 30, 15, and small gaps take fewer bytes.
    PutVarint(out, c - last);  // rising, so each is the gap to the one before
    last = c;
  }
  PutVarint(out, distanceCm);
  PutVarint(out, diamonds);
  PutVarint(out, static_cast<uint32_t>(end));
  // The checksum is worked out before PutFixed appends to `out`, so it doesn't cover itself.
  PutFixed(out, Crc32(out, out.size()), 4);
  return out;
}

std::optional<RunRecord> RunRecord::Decode(const std::string& bytes, std::string& error) {
  if (bytes.size() > kMaxBytes) {
    error = "the record is " + std::to_string(bytes.size()) + " bytes, more than a run can take";
    return std::nullopt;
  }
  // The length test also keeps the subtraction of 4 below from wrapping.
  if (bytes.size() < kMagicLength + 4 || bytes.compare(0, kMagicLength, kMagic) != 0) {
    error = "not a run record (it does not begin with QMRUN)";
    return std::nullopt;
  }
  const size_t body = bytes.size() - 4;
  Reader r(bytes, body);
  const uint64_t format = r.Varint("the format", 1u << 20);
  // Tested ahead of the checksum, so a record of another format is reported as that and not as
  // damaged.
  if (r.ok() && format != kFormat) {
    error = "a record of format " + std::to_string(format) + ", this game reads format " + std::to_string(kFormat);
    return std::nullopt;
  }
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[body + i])) << (8 * i);
  if (Crc32(bytes, body) != stored) {
    error = "the checksum does not match: the record is damaged or was edited";
    return std::nullopt;
  }
  // From here a failed read yields zeros and the record is filled in regardless; the ok() test
  // before the return keeps such a record from getting out.
  RunRecord rec;
  rec.gameVersion = r.Text("the game version");
  rec.data = static_cast<uint32_t>(r.Fixed("the game data's checksum", 4));
  rec.mode = static_cast<LevelMode>(r.Varint("the mode", static_cast<uint32_t>(LevelMode::HardMission)));
  rec.seed = static_cast<int32_t>(r.Varint("the seed", 0x7FFFFFFF));
  rec.backpack = r.Text("the pack");
  rec.steps = static_cast<uint32_t>(r.Varint("the run's length", kMaxSteps));
  const size_t n = r.Varint("the count of presses and releases", kMaxChanges);
  uint32_t at = 0;
  // Rebuilds steps from gaps and enforces what HeldAt relies on: the first change at step 0, each
  // later one strictly after the one before, none past the run's end.
  for (size_t i = 0; i < n && r.ok(); ++i) {
    const uint64_t gap = r.Varint("a press or release", kMaxSteps);
    if (r.ok() && (i > 0 && gap == 0)) r.Fail("a press or release", "two at the same step");
    if (r.ok() && (i == 0 && gap != 0)) r.Fail("the first press", "a run starts with its press, at step 0");
    at += static_cast<uint32_t>(gap);
    if (r.ok() && at > rec.steps) r.Fail("a press or release", "after the run's end");
    rec.changes.push_back(at);
  }
  if (r.ok() && n == 0) r.Fail("the presses", "a run starts with a press; this record has none");
  rec.distanceCm = static_cast<uint32_t>(r.Varint("the distance", 100000000));
  rec.diamonds = static_cast<uint32_t>(r.Varint("the diamonds", 1000000));
  // The upper limit refuses a number above Finished before it is cast to an End.
  rec.end = static_cast<End>(r.Varint("how it ended", static_cast<uint32_t>(End::Finished)));
  // A valid checksum doesn't prove the fields fill the body exactly, so leftover bytes are refused
  // too.
  if (r.ok() && r.at() != body) r.Fail("the end", "bytes left over after the record");
  if (!r.ok()) {
    error = r.error();
    return std::nullopt;
  }
  return rec;
}

bool RunRecord::Save(const std::string& path, std::string& error) const {
  return Files::WriteAtomically(path, Encode(), 0600, error);
}

std::optional<RunRecord> RunRecord::Load(const std::string& path, std::string& error, bool moveAsideIfDamaged) {
  return LoadChecked<RunRecord>(path, kMaxBytes, error, moveAsideIfDamaged);
}

// ---------------------------------------------------------------- the path

namespace {

constexpr char kPathMagic[] = "QMPATH";
constexpr size_t kPathMagicLength = 6;
constexpr float kUnit = 100.0f;  // positions in hundredths
constexpr float kTurn = 10.0f;   // angles in tenths of a degree

// Rounds to the nearest whole unit, halves away from zero: 1.234 at 100 units gives 123.
int64_t Quantise(float v, float unit) { return static_cast<int64_t>(std::lround(static_cast<double>(v) * unit)); }
// Folds the sign into the lowest bit so that small negative differences stay short as varints: 0,
// -1, 1, -2 become 0, 1, 2, 3.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

}  // namespace

// The path between two recorded steps; the index in `points` is the step number. Step 2.25 lies a
// quarter of the way from points[2] to points[3], so x going from 10 to 14 gives 11. Steps outside
// the path get its first or last point, and an empty path gives a default Point.
RunPath::Point RunPath::At(float step) const {
  if (points.empty()) return {};
  // Written as a negation so that a NaN also lands on the first point and never reaches the cast
  // to an index.
  if (!(step > 0)) return points.front();
  const size_t i = static_cast<size_t>(step);
  if (i + 1 >= points.size()) return points.back();
  const Point& a = points[i];
  const Point& b = points[i + 1];
  const float f = step - static_cast<float>(i);
  // Starting from b leaves the rope flag and the hook at the later point's values; blending them
  // would show a hook sliding between two places.
  Point p = b;
  p.x = a.x + (b.x - a.x) * f;
  p.y = a.y + (b.y - a.y) * f;
  p.angle = a.angle + (b.angle - a.angle) * f;
  p.stretch = a.stretch + (b.stretch - a.stretch) * f;
  return p;
}

std::string RunPath::Encode() const {
  std::string out(kPathMagic, kPathMagicLength);
  PutVarint(out, kFormat);
  PutVarint(out, points.size());
  int64_t x = 0, y = 0, angle = 0, hx = 0, hy = 0, stretch = 0;
  for (const Point& p : points) {
    // Differences are taken between rounded values, not raw ones, so rounding errors don't add up
    // along the path.
    const int64_t nx = Quantise(p.x, kUnit), ny = Quantise(p.y, kUnit), na = Quantise(p.angle, kTurn);
    const int64_t nhx = Quantise(p.hookX, kUnit), nhy = Quantise(p.hookY, kUnit), ns = Quantise(p.stretch, 100);
    const bool hookMoved = nhx != hx || nhy != hy;
    // Bit 0 is the rope, bit 1 says that hook differences follow. A hook that stays put costs no
    // bytes of its own.
    out.push_back(static_cast<char>((p.rope ? 1 : 0) | (hookMoved ? 2 : 0)));
    PutVarint(out, ZigZag(nx - x));
    PutVarint(out, ZigZag(ny - y));
    PutVarint(out, ZigZag(na - angle));
    PutVarint(out, ZigZag(ns - stretch));
    if (hookMoved) {
      PutVarint(out, ZigZag(nhx - hx));
      PutVarint(out, ZigZag(nhy - hy));
    }
    x = nx, y = ny, angle = na, hx = nhx, hy = nhy, stretch = ns;
  }
  PutFixed(out, Crc32(out, out.size()), 4);
  return out;
}

std::optional<RunPath> RunPath::Decode(const std::string& bytes, std::string& error) {
  if (bytes.size() > RunRecord::kMaxBytes * 8 || bytes.size() < kPathMagicLength + 4 ||
      bytes.compare(0, kPathMagicLength, kPathMagic) != 0) {
    error = "not a run's path";
    return std::nullopt;
  }
  const size_t body = bytes.size() - 4;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[body + i])) << (8 * i);
  if (Crc32(bytes, body) != stored) {
    error = "the checksum does not match: the path is damaged";
    return std::nullopt;
  }
  Reader r(bytes, body, kPathMagicLength);
  // The read comes first in the condition, so a number cut short keeps Reader's own message
  // instead of this one.
  if (r.Varint("the format", 1u << 20) != kFormat && r.ok()) r.Fail("the format", "not one this game reads");
  const size_t n = r.Varint("the count of steps", RunRecord::kMaxSteps);
  RunPath path;
  // The count has passed its limit by now, which bounds the memory reserved.
  path.points.reserve(r.ok() ? n : 0);
  // The running totals must start at zero, as in Encode, and are kept as integers; each is turned
  // into a float only when its point is made.
  int64_t x = 0, y = 0, angle = 0, hx = 0, hy = 0, stretch = 0;
  constexpr uint64_t kBig = uint64_t{1} << 40;
  for (size_t i = 0; i < n && r.ok(); ++i) {
    const uint64_t flags = r.Fixed("a step's flags", 1);
    x += UnZigZag(r.Varint("a position", kBig));
    y += UnZigZag(r.Varint("a position", kBig));
    angle += UnZigZag(r.Varint("an angle", kBig));
    stretch += UnZigZag(r.Varint("the rope's length", kBig));
    if (flags & 2) {
      hx += UnZigZag(r.Varint("the hook", kBig));
      hy += UnZigZag(r.Varint("the hook", kBig));
    }
    Point p;
    p.x = static_cast<float>(x) / kUnit;
    p.y = static_cast<float>(y) / kUnit;
    p.angle = static_cast<float>(angle) / kTurn;
    p.stretch = static_cast<float>(stretch) / 100.0f;
    p.rope = flags & 1;
    p.hookX = static_cast<float>(hx) / kUnit;
    p.hookY = static_cast<float>(hy) / kUnit;
    path.points.push_back(p);
  }
  if (r.ok() && r.at() != body) r.Fail("the end", "bytes left over after the path");
  if (!r.ok()) {
    error = r.error();
    return std::nullopt;
  }
  return path;
}

bool RunPath::Save(const std::string& path, std::string& error) const {
  return Files::WriteAtomically(path, Encode(), 0600, error);
}

std::optional<RunPath> RunPath::Load(const std::string& path, std::string& error) {
  // An unusable path is always moved aside, whereas for a run record the caller decides.
  return LoadChecked<RunPath>(path, RunRecord::kMaxBytes * 8, error, true);
}

}  // namespace qm
