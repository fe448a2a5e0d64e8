#pragma once
// The swinging player. Holding fires a rope straight up from a point ahead of
// the pack; when it bites, a rope joint pulls the player up and it swings
// forward; releasing destroys the joint with a final pull along the rope.
// Also owns the player's deaths, diamond pick-ups and the finish line.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Curve.h"
#include "platform/core/Math.h"

namespace qm {

class Body2D;
class DistanceJoint2D;
class RagdollLimb;
class AudioSource;
class Material;
class Renderer;
class AnimationController;
class ParticleSystem;
class FixedUpdateInputFlags;
class Puppet;
class Rope;
class MovingObject;
class PlayerHost;
class SavedSettings;
class PlayerAttachments;
class BackpackParent;
class Attachment;
class PlayerGlow;
class HookTargetIndicator;

class PlayerController2D : public Component {
 public:
  enum class DeathReason : int { Drowned = 0, Electrocuted = 1 };

  Body2D* body = nullptr;  // required, as are inputFlags and puppet
  FixedUpdateInputFlags* inputFlags = nullptr;
  Puppet* puppet = nullptr;
  DistanceJoint2D* joint = nullptr;  // at start: the scene's joint that marks the anchor
  Rope* rope = nullptr;
  MovingObject* movementTracker = nullptr;
  PlayerHost* game = nullptr;
  std::vector<RagdollLimb*> ragdollBodies;
  SavedSettings* settings = nullptr;
  AudioSource* whooshSound = nullptr;
  AudioSource* releaseSound = nullptr;  // played when a held rope is let go
  AudioSource* gruntSound = nullptr;
  PlayerAttachments* attachments = nullptr;
  std::shared_ptr<Material> zappedMaterial;
  std::shared_ptr<Material> charredMaterial;  // the body after the zap, until the next run
  Transform* visualHookPoint = nullptr;
  Renderer* playerRenderer = nullptr;      // the body: wears the costume's material
  SceneObject* figure = nullptr;           // every part of the visible body, hidden together at the finish line
  std::vector<Renderer*> suitRenderers;    // arms: the costume's material too
  std::vector<Renderer*> accentRenderers;  // legs: the costume's accent material
  std::vector<Renderer*> skinRenderers;    // head and hands: never dressed, zapped with the rest
  AnimationController* playerAnimator = nullptr;
  BackpackParent* backpackParent = nullptr;
  bool showZapGlow = true;
  bool enableTeleportOutFx = true;
  SceneObject* grapplingHookOnPack = nullptr;
  SceneObject* grapplingHookOnRope = nullptr;
  ParticleSystem* grappleSparks = nullptr;
  float uncoilTime = 0.2f;
  float minRopeLength = 2.0f;
  float createJointAfterSeconds = 0.0f;
  // A press shorter than this still swings this long once the rope bites, so
  // that a tap pulls the figure up instead of letting go at the bite.
  float minSwingSeconds = 0.0f;
  float minSwingUntilX = 0.0f;  // world units from the start: where that help ends
  float yankPower = 0.0f;
  float ropeXDist = 2.0f;
  float rotationDampingOnRope = 0.2f;
  float rotationDampingOffRope = 1.0f;
  Curve retractionRamp;
  Curve rollEasing;
  Curve windResistanceForSpeed;
  bool teleportedOut = false;
  float diamondPickupSoundRateLimit = 0.1f;
  float electrocutedGravityScale = -0.01f;
  Transform* visualCentreTransform = nullptr;
  PlayerGlow* glow = nullptr;
  HookTargetIndicator* reticle = nullptr;
  bool showReticle = true;
  bool invincible = false;
  float startingX = 0;

  // Properties.
  Vector3 VisualCentre() const;
  // Where the rope leaves the pack, as the simulation has it.
  Vector3 HookOrigin() const;
  // Never below zero: a swing backwards from the start is no distance.
  float DistanceTraveled() const { return std::max(0.0f, VisualCentre().x - startingX); }
  bool IsOnRope() const { return joint != nullptr; }
  // Where the rope holds the body, in the body's own space.
  Vector2 jointAnchor() const { return _jointAnchor; }
  bool IsDead() const { return _isPlayerDead; }
  bool IsZapped() const { return _zapped; }
  DeathReason lastDeathReason() const { return _lastDeathReason; }
  // How far the run had come when the player died (taken on the step of
  // the death, so that the run's distance does not depend on the frames).
  float distanceAtDeath() const { return _distanceAtDeath; }
  bool ropeTriggered() const { return _ropeTriggered; }
  Vector3 hookedTo() const { return _hookedTo; }
  float stretching() const { return _stretching; }
  float ropeStretchAmount() const { return _ropeStretchAmount; }
  Vector3 ropeVector() const { return _ropeVector; }

  // Watches the effects of a death as they happen, in order ("ragdoll",
  // "game over", "camera Drowned", ...); tools and tests listen here.
  static inline std::function<void(std::string_view)> effectTrace;
  static void TraceEffect(std::string_view e) {
    if (effectTrace) effectTrace(e);
  }

  // Operations.
  void ResetPlayer();
  void OnStartPlaying();
  bool KillPlayer(DeathReason reason);
  void OnCollectDiamond();
  void OnFinishLineCrossed();
  void ApplyCostumeAndBackpack();
  // Turns the body's box to `degrees` (the drawn figure's angle, every fixed
  // step) unless the turn would push the box into ground.
  void TurnWithFigure(float degrees);

  int executionOrder() const override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

 private:
  void MakeJoint();
  void DestroyJoint();
  void SetRagdollEnabled(bool enable);
  void ShowZappedMaterial(bool show);
  template <class F>
  void ForEachBodyRenderer(F&& f);
  void SetRopeVisible(bool visible);
  Routine StartHookingAnimation();
  Routine ExpireRope();
  Routine ZapPlayer();

  Attachment* _backpackAttachment = nullptr;
  Attachment* _hookAttachment = nullptr;
  std::vector<Attachment*> _costumeAttachments;

 public:
  // The dressing's instance caches, by backpack id (for tools and tests).
  const std::map<std::string, SceneObject*>& backpackCache() const { return _backpackCache; }
  const std::map<std::string, SceneObject*>& hookCache() const { return _hookCache; }
  const std::map<std::string, SceneObject*>& hookOnRopeCache() const { return _hookOnRopeCache; }
  const std::vector<Attachment*>& costumeAttachments() const { return _costumeAttachments; }
  Attachment* backpackAttachment() const { return _backpackAttachment; }
  Attachment* hookAttachment() const { return _hookAttachment; }

 private:
  Vector2 _jointAnchor;
  bool _ropeTriggered = false;
  // Counts the resets that took a rope in: a rope routine started before one
  // ends at its next step instead of acting on the reset figure.
  int _ropeGeneration = 0;
  float _nextDiamondSoundCanPlayAt = 0;
  Vector3 _hookedTo;
  int32_t _groundMask = 0;
  float _stretching = 0;
  Vector3 _ropeVector;
  float _ropeStretchAmount = 0;
  Vector3 _resetPosition;
  Quaternion _resetRotation;
  bool _isPlayerDead = false;
  double _retractionRampEpoch = 0;
  std::map<std::string, SceneObject*> _backpackCache, _hookCache, _hookOnRopeCache;
  bool _zapped = false;
  RoutineId _zapRoutine = 0;
  std::vector<Renderer*> _hiddenAtFinish;            // what the finish line hid, shown again at the reset
  std::vector<std::shared_ptr<Material>> _zapSkins;  // the body's materials before the zap
  DeathReason _lastDeathReason = DeathReason::Drowned;
  float _distanceAtDeath = 0;
  bool _charred = false;
  Matrix4x4 _anchorInModel;
  bool _hasAnchor = false;
};

}  // namespace qm
