#pragma once
// The root of every background block: lists itself with its level while live.

#include "platform/core/Component.h"

namespace qm {

class Level;

class BgBlock : public Component {
 public:
  float xSize = 0;         // editor-set: width along world x
  Level* level = nullptr;  // set by the level when it makes the instance

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qm
