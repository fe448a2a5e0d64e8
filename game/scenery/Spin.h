#pragma once
// Turns its object about its own y and z axes at steady rates.

#include "platform/core/Component.h"

namespace qm {

class Spin : public Component {
 public:
  float zSpinRate = 0;  // degrees per second
  float ySpinRate = 0;
  void Update() override;
};

}  // namespace qm
