#pragma once
// Runs the screen-space UI: lays out every canvas top-down each frame, routes
// the frame's pointer events to the topmost element under the pointer (then
// up its ancestors to the first handler), turns press-move-release into
// down, up, click and drag events, and draws the canvases over the cameras.
//
// Pointer events from the space bar (source Key) have no position: they go
// to `keyPressTarget` (the full-screen catcher), never to a button. Events of
// every other source (mouse, touch, input scripts) are routed by position.
// The frame's events are routed in this system's OnPumpEvents: whatever
// pushes events from a script must do so before it, or call Route itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/PointerEventData.h"

namespace qm {

class Canvas;
class Graphic;
class Button;
class UiDrawContext;

class UiSystem : public SceneSystem, public RenderOverlay {
 public:
  UiSystem();
  ~UiSystem() override;

  // The scene's UI system, added on first use (and hooked into its render system).
  static UiSystem& Ensure(Scene& scene);
  static UiSystem* Find(const Scene& scene) { return scene.GetSystem<UiSystem>(); }

  SceneObject* keyPressTarget = nullptr;
  // Pixels a pointer must move before a press becomes a drag.
  float dragThreshold = 10.0f;

  // Routes one pointer event now (the frame routes Input::events() itself).
  void Route(const PointerEvent& e);
  // The topmost element hit at a screen point (null: none).
  Graphic* Raycast(Vector2 screenPoint);
  // The component that would receive a pointer-down at this point, or null.
  SceneObject* PressTargetAt(Vector2 screenPoint);

  // Buttons by their scene object's name (live ones only).
  Button* FindButton(std::string_view name) const;
  // Names of every live button, in drawing order.
  std::vector<std::string> ButtonNames() const;
  // Every button in the scene, live ones first (in drawing order), each with
  // whether it is live now.
  std::vector<std::pair<std::string, bool>> AllButtonNames() const;
  // Presses and releases the button at its centre, as a finger would; false
  // with a reason when there is no such live button, it is not interactable,
  // or something else lies on top of it.
  bool TapButton(std::string_view name, std::string& error);

  void Register(Canvas* c);
  void Unregister(Canvas* c);
  // Lays out every canvas (also done before routing and drawing).
  void Layout();

  void OnPumpEvents() override;
  // A plain picture over the whole screen at least this opaque hides what is
  // under it: the 4 % of the world that would show through is not drawn.
  static constexpr float kCoverAlpha = 0.95f;
  bool CoversScreen(Color& colour) override;
  void DrawOverlay(RenderDevice& device) override;

  // Keyboard focus over the buttons a press could reach now (the screen on
  // top), in reading order: Tab, Down and Right move it on, Shift+Tab, Up and
  // Left back; Return or Space press the focused button. It shows as a ring
  // from the first such key, and goes past the last button (or before the
  // first), at a press of the mouse or a finger, or when its button can no
  // longer be pressed; without it the space bar holds the rope.
  Button* focused() const { return _focusShown ? _focus : nullptr; }
  // The focusable buttons now, in the order the focus walks them.
  std::vector<Button*> FocusableButtons();
  Color focusColour{1.0f, 0.85f, 0.25f, 1.0f};

 private:
  struct Item {
    Graphic* graphic;
    float alpha;
    bool blocks;    // hit by the pointer
    int clipIndex;  // into _clipRects, -1 none
    float scale;    // canvas units to pixels of the canvas it is drawn on
  };
  struct PointerState {
    int id = 0;
    bool down = false;
    bool key = false;           // the space bar: a press with no place, never a click
    int64_t checkedFrame = -1;  // frame in which the pressed objects were last found alive
    PointerEventData data;
  };
  void Collect();
  // Set by CoversScreen for the DrawOverlay that follows: the items are
  // collected, and those under the cover (index) are not drawn.
  bool _collected = false;
  size_t _coverIndex = 0;
  void CollectNode(Transform& t, float alpha, bool blocks, int clip, float scale);
  PointerState& StateFor(int id);
  template <class H>
  static SceneObject* HandlerUp(SceneObject* from);
  void Down(PointerState& s, Vector2 p, SceneObject* forcedTarget);
  void Move(PointerState& s, Vector2 p);
  void Up(PointerState& s, Vector2 p);

  std::vector<Canvas*> _canvases;
  std::vector<Canvas*> _sorted;
  std::vector<Item> _items;
  struct ClipRect {
    float x, y, w, h;
  };
  std::vector<ClipRect> _clipRects;
  std::vector<PointerState> _pointers;
  std::unique_ptr<UiDrawContext> _ctx;
  int64_t _collectedFrame = -1;
  void StepFocus();
  bool Pressable(Button* b);
  Button* _focus = nullptr;
  bool _focusShown = false;
};

}  // namespace qm
