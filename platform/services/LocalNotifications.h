#pragma once
// The desktop's local notifications. Each scheduled notification is kept in
// the data folder (notifications.json) and, when the session has a bus and
// systemd, handed to a transient user timer that asks the freedesktop
// notification service (through GLib's gdbus) to show it at its time, even
// if the game has been closed by then. A new notification never cancels an
// earlier one (one of the same kind at the same time is the same one);
// erasing the save cancels them all. At start the schedule is read again:
// what is past is dropped, what is still to come is armed again (a session
// without a user manager, or a reboot, loses the timers). Without a bus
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
    std::string kind;  // "chest", "missions"
    std::string channel;
    std::string title, text;
    std::string fireAt;      // local "YYYY-MM-DD HH:MM:SS", as the player reads it
    int64_t fireAtUnix = 0;  // the instant, in seconds since 1970 (UTC)
  };

  // The schedule holds at most this many; the earliest go first.
  static constexpr size_t kMaxScheduled = 32;
  // Titles and texts are cut to this many bytes.
  static constexpr size_t kMaxText = 500;

  LocalNotifications();

  // Registers a channel (kept in the schedule file). True the first time in this run.
  bool RegisterChannel(const Channel& c);
  // Schedules a notification; earlier ones stay.
  void Schedule(const std::string& kind, const std::string& channel, const std::string& title, const std::string& text,
                const DateTime& localFireTime);
  // Drops what is past from the schedule and arms again what is to come; says so once on the log.
  void RestoreAtStart();
  // Cancels every scheduled notification and forgets the schedule.
  void CancelAll();

  std::vector<Scheduled> scheduled();
  const std::vector<std::string>& channels() const { return _channels; }
  // Why notifications cannot reach a desktop here ("" when they can).
  std::string deliveryProblem() const;
  bool canDeliver() const { return deliveryProblem().empty(); }

  // The program and arguments the timer runs: gdbus calling Notify, every
  // value typed and quoted, so no title or text is read as an option.
  static std::vector<std::string> NotifyCommand(const std::string& title, const std::string& text);
  // The whole systemd-run command that sets the timer of `s`.
  static std::vector<std::string> TimerCommand(const Scheduled& s, const std::string& busAddress);
  static std::string UnitName(const Scheduled& s);

  // Runs a program with its arguments (no shell) and waits for it; tests
  // replace it. Returns the exit status, -1 when it could not be run; the
  // program's own output goes to the log when it fails.
  std::function<int(const std::vector<std::string>& argv)> run;
  // Forgets what this run registered (tests).
  void Reset();

 private:
  std::string Path() const;
  std::vector<Scheduled> Load();
  void Save(const std::vector<Scheduled>& all) const;
  void Arm(const Scheduled& s);

  std::vector<std::string> _channels;
};

}  // namespace qm
