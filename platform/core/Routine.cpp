#include "platform/core/Routine.h"

#include <stdexcept>

namespace qm {

bool Routine::Step(std::exception_ptr& failure) {
  failure = nullptr;
  if (done()) return false;
  Handle h = _h;
  h.promise().wait = RoutineWait::None;
  h.resume();
  failure = std::exchange(h.promise().error, nullptr);
  return !failure && !h.done();
}

std::string Routine::Describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown failure";
  }
}

bool Routine::Step(std::string* error) {
  if (done()) return false;
  // The step may move this Routine object (a routine started inside it can
  // grow the list that holds it), so work through a copy of the handle.
  Handle h = _h;
  h.promise().wait = RoutineWait::None;
  h.resume();
  if (auto e = std::exchange(h.promise().error, nullptr)) {
    if (error) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        *error = ex.what();
      } catch (...) {
        *error = "unknown failure";
      }
    }
    return false;
  }
  return !h.done();
}

}  // namespace qm
