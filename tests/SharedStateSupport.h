#pragma once
// What every test that touches the shared singletons starts and ends with:
// a temporary data folder of its own, and the shared store, analytics
// client, start-up problems, quit flag, log capture and clock put back to a
// first launch. Header-only: a test program links only what it calls.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"

namespace qm::test {

// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(tmpl.data())) _path = tmpl;
    EXPECT_FALSE(_path.empty()) << "cannot make a temporary folder";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return _path; }

 private:
  std::string _path;
};

// The log kept quiet and empty, the clock settable: how a test begins.
inline void QuietLogAndSetClock(const DateTime& now, int32_t utcOffset) {
  EngineLog::SetConsoleEnabled(false);
  EngineLog::ClearRecent();
  Clock::SetUtcOffsetOverride(utcOffset);
  Clock::Set(now);
}

// And how it ends: the system clock and the console back.
inline void RestoreLogAndClock() {
  Clock::SetUtcOffsetOverride(std::nullopt);
  Clock::UseSystemClock();
  EngineLog::SetConsoleEnabled(true);
}

// The shared services forgotten (the next use opens them afresh in the
// current data folder). A template, so that only the test programs that
// call it need the store and the analytics client linked.
template <class Store, class Analytics, class Problems>
void ForgetSharedServices() {
  Store::CloseShared();
  Analytics::ResetShared();
  Problems::Clear();
}

}  // namespace qm::test
