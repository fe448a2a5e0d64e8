#pragma once
// Shared pieces of the core tests: a journal of lifecycle calls and a
// component that writes every call it receives into it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace qm::test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}
inline void Note(const std::string& s) { Journal().push_back(s); }

// Entries of the journal that start with `prefix`, in order.
inline std::vector<std::string> JournalOf(const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& e : Journal())
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

// Records "<tag>.<Call>" for every lifecycle call.
class Recorder : public Component {
 public:
  explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
  std::string tag;
  void Awake() override { Note(tag + ".Awake"); }
  void OnEnable() override { Note(tag + ".OnEnable"); }
  void Start() override { Note(tag + ".Start"); }
  void FixedUpdate() override { Note(tag + ".FixedUpdate"); }
  void Update() override { Note(tag + ".Update"); }
  void LateUpdate() override { Note(tag + ".LateUpdate"); }
  void OnDisable() override { Note(tag + ".OnDisable"); }
  void OnDestroy() override { Note(tag + ".OnDestroy"); }
};

// A recorder of its own type with its own place in the execution order.
template <int Order>
class OrderedRecorder : public Recorder {
 public:
  using Recorder::Recorder;
  int executionOrder() const override { return Order; }
};

// Fresh engine time and an empty journal for every test.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    EngineLog::ClearRecent();
    EngineLog::SetConsoleEnabled(false);
  }
  void TearDown() override { EngineLog::SetConsoleEnabled(true); }

  template <class T = Recorder>
  T& AddRecorder(SceneObject& o, const std::string& tag) {
    return o.AddComponent<T>(tag);
  }
  // Frames of exactly 1/50 s: one fixed step each.
  void Frames(Scene& s, int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) s.Frame(dt);
  }
};

}  // namespace qm::test
