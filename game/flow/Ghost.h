#pragma once
// The day's best attempt at a mission, replayed beside the player: a
// translucent figure that follows the best attempt's recorded path, step by
// step from the run's first, with its rope. It is drawn only: it has no body
// or collider, so it never touches the player or the course. It shows in a
// mission when the day's best attempt was kept and the settings allow it,
// and goes when the path ends or the run does.
//
// The ghost follows the recorded path rather than a second simulation: the
// path is what the best attempt did (nothing to replay, nothing to diverge),
// and it costs a lookup a frame instead of a second physics world.

#include <cstdint>

#include "game/records/RunRecord.h"
#include "platform/core/Component.h"

namespace qm {

class AnimationController;
class GameController;
class RunTape;
class SavedSettings;
class Transform;

class Ghost : public Component {
 public:
  // Editor-set.
  RunTape* tape = nullptr;  // required, as are game and settings
  GameController* game = nullptr;
  SavedSettings* settings = nullptr;
  Transform* figure = nullptr;           // the translucent figure, placed and turned like the puppet's model
  Transform* rope = nullptr;             // a unit-long rope along its local z, stretched to the hook
  AnimationController* limbs = nullptr;  // the figure's pose ("On rope")
  float depth = 1.2f;                    // how far behind the player the ghost runs

  void Start() override;
  void Update() override;
  bool showing() const { return _showing; }

 private:
  void Show(bool on);
  bool _showing = false;
  bool _looked = false;
  const RunPath* _path = nullptr;
};

}  // namespace qm
