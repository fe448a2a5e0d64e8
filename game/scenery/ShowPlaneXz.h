#pragma once
// Marks a rectangle in the x–z plane (its object's scale x by scale z) for
// the debug overlay; the game itself never draws it.

#include <vector>

#include "platform/core/Component.h"

namespace qm {

class ShowPlaneXz : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  // A yellow outline with both diagonals, as debug lines for this frame.
  void DrawDebug() const;
  static const std::vector<ShowPlaneXz*>& live() { return _live; }

 private:
  static inline std::vector<ShowPlaneXz*> _live;
};

}  // namespace qm
