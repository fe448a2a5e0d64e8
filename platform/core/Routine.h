#pragma once
// Routines are C++20 coroutines that run in steps and suspend between them:
//
//   Routine Blink() {
//     co_await WaitSeconds{1.7f};   // game time
//     co_await NextFrame{};
//     co_await EndOfFrame{};
//   }
//
// Started on a component (Component::StartRoutine) a routine takes its first
// step inside the start call and stops with the component's object. Run on the
// StepScheduler it steps once per scheduler pass, whatever it awaits.

#include <coroutine>
#include <exception>
#include <string>
#include <utility>

namespace qm {

struct WaitSeconds {
  float seconds = 0;
};
struct NextFrame {};
struct EndOfFrame {};
struct NextStep {};  // the next fixed step (or the next scheduler pass)

enum class RoutineWait { None, Seconds, NextFrame, EndOfFrame, NextStep };

class Routine {
 public:
  struct promise_type {
    RoutineWait wait = RoutineWait::None;
    double waitSeconds = 0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    std::suspend_always await_transform(WaitSeconds w) noexcept {
      wait = RoutineWait::Seconds;
      waitSeconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(NextFrame) noexcept {
      wait = RoutineWait::NextFrame;
      return {};
    }
    std::suspend_always await_transform(EndOfFrame) noexcept {
      wait = RoutineWait::EndOfFrame;
      return {};
    }
    std::suspend_always await_transform(NextStep) noexcept {
      wait = RoutineWait::NextStep;
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : _h(h) {}
  Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(_h); }
  bool done() const { return !_h || _h.done(); }
  RoutineWait wait() const { return _h ? _h.promise().wait : RoutineWait::None; }
  double waitSeconds() const { return _h ? _h.promise().waitSeconds : 0.0; }

  // Runs one step. Returns false once the routine has finished; a failure in
  // the step finishes it and is reported through `error`.
  bool Step(std::string* error = nullptr);
  // The same, handing the failure itself back (null when the step went well).
  bool Step(std::exception_ptr& failure);
  static std::string Describe(const std::exception_ptr& failure);

  void Reset() {
    if (_h) _h.destroy();
    _h = {};
  }

 private:
  Handle _h;
};

}  // namespace qm
