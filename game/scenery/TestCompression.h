#pragma once
// An empty behaviour kept on the scene's settings object; it has no start or
// per-frame work. NativeCallback tags a function that native code calls back
// into, by the type it is called through; it has no behaviour either.

#include <typeinfo>

#include "platform/core/Component.h"

namespace qm {

class TestCompression : public Component {};

struct NativeCallback {
  explicit constexpr NativeCallback(const std::type_info& type) : calledThrough(&type) {}
  const std::type_info* calledThrough;
};

}  // namespace qm
