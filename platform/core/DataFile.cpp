/*
 * Loads JSON text into a shared document state and hands out nodes that check type and range as
 * they read. Each node carries a pointer to its value, the shared state and its JSON path, so a
 * failed check can name the file and the place. Looking up a member records its value's address in
 * the state. CheckAllRead later walks the tree and throws at the first member not recorded, so it
 * must run after all reads, optional ones included.
 */
#include "platform/core/DataFile.h"
#include "platform/core/Files.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"

namespace qm {

// Nodes and the read set both hold addresses inside json, so the tree must not be changed once
// nodes exist. Nodes share ownership of this state, which keeps those addresses valid while a node
// remains.
struct DataDocState {
  std::string file;
  nlohmann::json json;
  // Values reached by a read: a member whose value is not here was never read.
  std::unordered_set<const nlohmann::json*> read;
};

// The base class is initialised first, so the message is built from the strings before they are
// moved into the fields. An empty path, the root's, prints as "/".
DataError::DataError(std::string f, std::string p, std::string r)
    : std::runtime_error(f + ": " + (p.empty() ? "/" : p) + ": " + r),
      file(std::move(f)),
      path(std::move(p)),
      rule(std::move(r)) {}

namespace {
std::string TypeName(const nlohmann::json& j) { return j.type_name(); }
const nlohmann::json& J(const void* p) { return *static_cast<const nlohmann::json*>(p); }

// A bound as a person writes it: 1000000, 0.5, 0.0001.
std::string Num(float v) {
  char buf[32];
  // Whole numbers skip %g, which would print 1000000 as 1e+06.
  if (v == std::floor(v) && std::fabs(v) < 1e9f)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  else
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
}  // namespace

void DataNode::Fail(const std::string& rule) const { throw DataError(_doc->file, _path, rule); }

const std::string& DataNode::file() const { return _doc->file; }
bool DataNode::isArray() const { return J(_j).is_array(); }
bool DataNode::isObject() const { return J(_j).is_object(); }
bool DataNode::isString() const { return J(_j).is_string(); }
bool DataNode::isNumber() const { return J(_j).is_number(); }

std::vector<std::string> DataNode::keys() const {
  if (!J(_j).is_object()) Fail("must be an object, found " + TypeName(J(_j)));
  std::vector<std::string> out;
  for (auto it = J(_j).begin(); it != J(_j).end(); ++it) {
    out.push_back(it.key());
    // Marks the member itself only; members nested inside its value must still be read.
    _doc->read.insert(&*it);
  }
  return out;
}

// Doesn't count as a read, so a key that is only asked about is still reported by CheckAllRead. A
// member holding null exists, so the Or readers go on to read it and fail instead of using their
// default.
bool DataNode::has(std::string_view key) const { return J(_j).is_object() && J(_j).contains(key); }

DataNode DataNode::operator[](std::string_view key) const {
  if (!J(_j).is_object()) Fail("must be an object, found " + TypeName(J(_j)));
  auto it = J(_j).find(key);
  // Built before the lookup is tested, so that a missing member is reported under its own path.
  std::string p = _path + "/" + std::string(key);
  if (it == J(_j).end()) throw DataError(_doc->file, p, "is required but missing");
  _doc->read.insert(&*it);
  return DataNode(&*it, _doc, p);
}

// Elements are not recorded as read, because CheckRead tests object members only.
DataNode DataNode::operator[](size_t index) const {
  if (!J(_j).is_array()) Fail("must be an array, found " + TypeName(J(_j)));
  std::string p = _path + "/" + std::to_string(index);
  if (index >= J(_j).size()) throw DataError(_doc->file, p, "is required but missing");
  return DataNode(&J(_j)[index], _doc, p);
}

size_t DataNode::size() const {
  if (!J(_j).is_array() && !J(_j).is_object()) Fail("must be an array, found " + TypeName(J(_j)));
  return J(_j).size();
}

float DataNode::asFloat() const {
  if (!J(_j).is_number()) Fail("must be a number, found " + TypeName(J(_j)));
  double v = J(_j).get<double>();
  // Checked as a double, before the narrowing, so the cast below stays within a float's range.
  if (!std::isfinite(v) || std::fabs(v) > 3.0e38) Fail("must be a finite number within the range of a float");
  return static_cast<float>(v);
}

int DataNode::asInt() const {
  // A number written with a fraction is refused even when whole: 3.0 fails, 3 passes.
  if (!J(_j).is_number_integer()) Fail("must be an integer, found " + TypeName(J(_j)));
  int64_t v = J(_j).get<int64_t>();
  // Compared in 64 bits, so 2147483648 is refused here and not wrapped by the cast.
  if (v < INT32_MIN || v > INT32_MAX) Fail("must fit in a 32-bit integer");
  return static_cast<int>(v);
}

bool DataNode::asBool() const {
  if (!J(_j).is_boolean()) Fail("must be true or false, found " + TypeName(J(_j)));
  return J(_j).get<bool>();
}

std::string DataNode::asString() const {
  if (!J(_j).is_string()) Fail("must be a string, found " + TypeName(J(_j)));
  return J(_j).get<std::string>();
}

Color DataNode::asColor() const {
  if (J(_j).is_string()) {
    Color c;
    if (!Color::FromHex(J(_j).get<std::string>().c_str(), c)) Fail("must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return c;
  }
  if (J(_j).is_array() && (J(_j).size() == 3 || J(_j).size() == 4)) {
    // Alpha stays 1 when the array has three channels.
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < J(_j).size(); ++i) {
      // Going through the child node puts the channel's index in the error path, such as /tint/2.
      v[i] = (*this)[i].asFloat();
      if (v[i] < 0 || v[i] > 1) (*this)[i].Fail("colour channels must be in [0, 1]");
    }
    return {v[0], v[1], v[2], v[3]};
  }
  Fail("must be a colour \"#RRGGBB\" or [r, g, b(, a)]");
}

Vector3 DataNode::asVector3() const {
  if (!J(_j).is_array() || (J(_j).size() != 2 && J(_j).size() != 3)) Fail("must be a vector [x, y] or [x, y, z]");
  return {(*this)[0].asFloat(), (*this)[1].asFloat(), J(_j).size() == 3 ? (*this)[2].asFloat() : 0.0f};
}

Vector2 DataNode::asVector2() const {
  if (!J(_j).is_array() || J(_j).size() != 2) Fail("must be a vector [x, y]");
  return {(*this)[0].asFloat(), (*this)[1].asFloat()};
}

// A bare number becomes a constant curve. Otherwise the value must be an object with a "keys"
// array of 1 to 1000 keys, and keys given as [time, value] get zero slopes, so the curve is flat
// at them.
Curve DataNode::asCurve() const {
  if (J(_j).is_number()) return Curve::Constant(asFloat());
  DataNode keys = (*this)["keys"];
  if (!keys.isArray() || keys.size() == 0) keys.Fail("a curve needs at least one key");
  keys.RequireSize(1, 1000);
  std::vector<Keyframe> out;
  // Lets the first key have any finite time.
  float last = -INFINITY;
  keys.ForEach([&](const DataNode& k, size_t) {
    if (!k.isArray() || (k.size() != 2 && k.size() != 4))
      k.Fail("a key is [time, value] or [time, value, inSlope, outSlope]");
    Keyframe kf{k[0].asFloat(), k[1].asFloat(), 0, 0};
    if (k.size() == 4) {
      kf.inTangent = k[2].asFloat();
      kf.outTangent = k[3].asFloat();
    }
    // Equal times are refused too, so no segment has zero width: times 0, 1, 1 fail at the third
    // key.
    if (kf.time <= last) k[0].Fail("key times must increase");
    last = kf.time;
    out.push_back(kf);
  });
  return Curve(std::move(out));
}

float DataNode::FloatAtLeast(std::string_view key, float lo) const {
  float v = Float(key);
  // The member is fetched again only to fail under its own path, not its parent's. The same
  // pattern serves the other range checks.
  if (v < lo) (*this)[key].Fail("must be a number >= " + Num(lo));
  return v;
}

float DataNode::FloatIn(std::string_view key, float lo, float hi) const {
  float v = Float(key);
  if (v < lo || v > hi) (*this)[key].Fail("must be in [" + Num(lo) + ", " + Num(hi) + "]");
  return v;
}

int DataNode::IntAtLeast(std::string_view key, int lo) const {
  int v = Int(key);
  if (v < lo) (*this)[key].Fail("must be an integer >= " + std::to_string(lo));
  return v;
}

// Both bounds are allowed values.
int DataNode::IntIn(std::string_view key, int lo, int hi) const {
  int v = Int(key);
  if (v < lo || v > hi)
    (*this)[key].Fail("must be an integer in [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
  return v;
}

void DataNode::RequireSize(size_t lo, size_t hi) const {
  const size_t n = size();
  if (n < lo || n > hi)
    Fail("must hold from " + std::to_string(lo) + " to " + std::to_string(hi) + " entries, found " + std::to_string(n));
}

void DataNode::AllowOnly(std::initializer_list<std::string_view> allowed) const {
  if (!isObject()) Fail("must be an object");
  // keys() marks every member as read, so after this call CheckAllRead no longer reports members
  // directly on this object. Unknown ones must therefore be refused here.
  for (const std::string& key : keys()) {
    bool known = false;
    for (auto a : allowed) known = known || a == key;
    if (known) continue;
    std::string list;
    for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    (*this)[key].Fail("unknown member (allowed: " + list + ")");
  }
}

// The root value is never recorded as read, and needn't be, since CheckRead starts with its
// members.
DataNode DataDocument::root() const { return DataNode(&_state->json, _state, ""); }

namespace {
// Tests a member before descending into it, so the outermost unread key is named. For {"a": {"b":
// 1}}, reading nothing reports /a, and reading only a reports /a/b.
void CheckRead(const DataDocState& s, const nlohmann::json& j, const std::string& path) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string p = path + "/" + it.key();
      if (!s.read.count(&*it)) throw DataError(s.file, p, "is not a member the game knows (misspelt?)");
      CheckRead(s, *it, p);
    }
  } else if (j.is_array()) {
    // An element without a record is no error, but objects inside arrays have their members
    // checked.
    for (size_t i = 0; i < j.size(); ++i) CheckRead(s, j[i], path + "/" + std::to_string(i));
  }
}
}  // namespace

void DataNode::CheckAllRead() const { CheckRead(*_doc, J(_j), _path); }
void DataDocument::CheckAllRead() const { root().CheckAllRead(); }

DataDocument DataDocument::FromText(const std::string& text, const std::string& name) {
  DataDocument d;
  d._state = std::make_shared<DataDocState>();
  d._state->file = name;
  try {
    d._state->json = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // Turn the byte offset into a line and column a person can find.
    size_t line = 1, col = 1;
    // The size test is needed because an error at the end of the input can lie past the last byte.
    for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    throw DataError(name, "", "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(col));
  }
  return d;
}

// Errors name the file as "assets/" plus relPath, not by the full path, both for a failed read and
// for whatever FromText or later node reads report.
DataDocument DataDocument::Load(const std::string& relPath) {
  std::string full = Application::assetsPath() + "/" + relPath;
  std::string why;
  // No data file comes near the limit; a link to a device or a padded file stops here.
  const std::optional<std::string> text = Files::ReadAll(full, Files::kDataLimit, why);
  // The reason is cut after its first ": ", as DataError puts the file name in front itself.
  if (!text) throw DataError("assets/" + relPath, "", why.substr(why.find(": ") + 2));
  return FromText(*text, "assets/" + relPath);
}

}  // namespace qm
