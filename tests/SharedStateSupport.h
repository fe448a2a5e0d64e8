#pragma once
// What every test that touches process-wide state starts and ends with: a
// temporary data folder of its own, and the log capture and the clock put
// back as they were. (The store, the ad network, the reminders and the
// analytics are a test's own Services.) Header-only: a test program links
// only what it calls.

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

}  // namespace qm::test
