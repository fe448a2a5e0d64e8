#pragma once
// Clips everything drawn below it to its rectangle (for scrolling pages),
// and stops the pointer from hitting what lies outside.

#include "platform/core/Component.h"

namespace qm {

class RectMask : public Component {};

}  // namespace qm
