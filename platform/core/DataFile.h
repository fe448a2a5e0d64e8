#pragma once
// Reading editor data (JSON under assets/). Every read knows its file and JSON
// path, so a broken file stops with the file, the place and the rule broken:
//
//   assets/tuning.json: /player/uncoilTime: must be a number >= 0
//
// Keys are strict: every member of an object that is read must itself be
// read by the time the document is checked (CheckAllRead), so a mistyped key
// stops the game instead of silently taking its default.

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/core/Math.h"

namespace qm {

class DataError : public std::runtime_error {
 public:
  DataError(std::string file, std::string path, std::string rule);
  const std::string file, path, rule;
};

struct DataDocState;

class DataNode {
 public:
  const std::string& path() const { return _path; }
  const std::string& file() const;

  bool has(std::string_view key) const;
  DataNode operator[](std::string_view key) const;  // required member
  DataNode operator[](size_t index) const;          // required element
  size_t size() const;                              // array or object size; fails otherwise
  bool isArray() const;
  bool isObject() const;
  bool isString() const;
  bool isNumber() const;
  // Member names of an object, in file order; each counts as read.
  std::vector<std::string> keys() const;

  float asFloat() const;
  int asInt() const;
  bool asBool() const;
  std::string asString() const;
  Color asColor() const;      // "#RRGGBB[AA]" or [r, g, b(, a)] in 0..1
  Vector3 asVector3() const;  // [x, y, z] or [x, y]
  Vector2 asVector2() const;
  // {"keys": [[time, value, inSlope, outSlope], ...]} or a bare number (constant).
  Curve asCurve() const;

  float Float(std::string_view key) const { return (*this)[key].asFloat(); }
  int Int(std::string_view key) const { return (*this)[key].asInt(); }
  bool Bool(std::string_view key) const { return (*this)[key].asBool(); }
  std::string String(std::string_view key) const { return (*this)[key].asString(); }
  float FloatOr(std::string_view key, float def) const { return has(key) ? Float(key) : def; }
  int IntOr(std::string_view key, int def) const { return has(key) ? Int(key) : def; }
  bool BoolOr(std::string_view key, bool def) const { return has(key) ? Bool(key) : def; }
  std::string StringOr(std::string_view key, std::string def) const { return has(key) ? String(key) : def; }

  // Range checks that fail with the rule spelled out.
  float FloatAtLeast(std::string_view key, float lo) const;
  float FloatIn(std::string_view key, float lo, float hi) const;
  int IntAtLeast(std::string_view key, int lo) const;
  // Counts and sizes: always with an upper bound, so that no data file can
  // make the game build without end.
  int IntIn(std::string_view key, int lo, int hi) const;
  // Fails unless this array or object has at least `lo` and at most `hi` entries.
  void RequireSize(size_t lo, size_t hi) const;

  // Fails unless this is an object whose members are all in `allowed`,
  // naming the first stranger and the members allowed.
  void AllowOnly(std::initializer_list<std::string_view> allowed) const;

  [[noreturn]] void Fail(const std::string& rule) const;
  // Throws DataError at the first member beneath this node whose value was
  // never read (a key the game does not know).
  void CheckAllRead() const;

  template <class F>
  void ForEach(F&& f) const {
    size_t n = size();
    for (size_t i = 0; i < n; ++i) f((*this)[i], i);
  }

 private:
  friend class DataDocument;
  DataNode(const void* j, std::shared_ptr<DataDocState> doc, std::string path)
      : _j(j), _doc(std::move(doc)), _path(std::move(path)) {}
  const void* _j;  // the JSON value, kept out of this header
  std::shared_ptr<DataDocState> _doc;
  std::string _path;
};

// A loaded data file; keep it alive while its nodes are used.
class DataDocument {
 public:
  // `relPath` is relative to the assets folder. Throws DataError when the
  // file is missing or is not well-formed JSON (with line and column).
  static DataDocument Load(const std::string& relPath);
  static DataDocument FromText(const std::string& text, const std::string& name);
  DataNode root() const;
  // The whole document's CheckAllRead.
  void CheckAllRead() const;

 private:
  std::shared_ptr<DataDocState> _state;
};

}  // namespace qm
