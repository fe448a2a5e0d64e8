#include "platform/core/Routine.h"

#include <stdexcept>

namespace qm {

bool Routine::Step(std::string* error) {
  if (done()) return false;
  _h.promise().wait = RoutineWait::None;
  _h.resume();
  if (auto e = std::exchange(_h.promise().error, nullptr)) {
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
  return !_h.done();
}

}  // namespace qm
