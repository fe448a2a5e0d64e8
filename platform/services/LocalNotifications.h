#pragma once
// The desktop's local notifications. Each scheduled notification is kept in
// the data folder (notifications.json) and, when the session has a bus and
// systemd, handed to a transient user timer that asks the freedesktop
// notification service (through GLib's gdbus) to show it at its time, even
// if the game has been closed by then. Scheduling a notification of the same
// kind again replaces it; erasing the save cancels them all. Without a bus
// (headless, CI) the schedule is kept and logged, and nothing fails.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"

namespace qm {

class LocalNotifications {
 public:
  struct Channel {
    std::string id, name, description;
    int importance = 3;
  };
  struct Scheduled {
    std::string kind;  // "chest", "missions": one of each at a time
    std::string channel;
    std::string title, text;
    std::string fireAt;  // local "YYYY-MM-DD HH:MM:SS"
  };

  static LocalNotifications& Shared();

  // Registers a channel (kept in the schedule file). True the first time in this run.
  bool RegisterChannel(const Channel& c);
  // Schedules a notification of a kind, replacing the one of that kind.
  void Schedule(const std::string& kind, const std::string& channel, const std::string& title,
                const std::string& text, const DateTime& localFireTime);
  // Cancels every scheduled notification and forgets the schedule.
  void CancelAll();

  std::vector<Scheduled> scheduled() const;
  const std::vector<std::string>& channels() const { return _channels; }
  // Whether notifications reach a desktop here (a session bus and systemd-run).
  bool canDeliver() const;
  // Runs a program with its arguments (no shell) and waits for it; tests
  // replace it. Returns the exit status, -1 when it could not be run.
  std::function<int(const std::vector<std::string>& argv)> run;
  // Forgets what this run registered (tests).
  void Reset();

 private:
  LocalNotifications();
  std::string Path() const;
  std::vector<Scheduled> Load() const;
  void Save(const std::vector<Scheduled>& all) const;
  static std::string UnitName(const std::string& kind);

  std::vector<std::string> _channels;
};

}  // namespace qm
