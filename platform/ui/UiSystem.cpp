/*
 * Flattens the canvases' hierarchies into one list in drawing order, then walks it forwards to
 * draw and backwards to find what lies under a pointer, so the topmost graphic gets the press.
 * Items refer to clip rectangles by index, so Collect rebuilds both lists together. Pointer events
 * go through Route to a state per pointer, whose Down, Move and Up send the handler calls.
 * Keyboard focus and taps by name take the same Down and Up path under pointer ids of their own.
 * CoversScreen may prepare the list that the next DrawOverlay uses.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawContext.h"

namespace qm {

// StateFor hands out references into _pointers, and the reserved room keeps them in place while up
// to eight states are added.
UiSystem::UiSystem() : _ctx(std::make_unique<UiDrawContext>()) { _pointers.reserve(8); }
UiSystem::~UiSystem() = default;

// The overlay is registered only when the system is first made, so repeated calls do not draw the
// UI twice. The render system has to exist before that.
UiSystem& UiSystem::Ensure(Scene& scene) {
  if (auto* ui = scene.GetSystem<UiSystem>()) return *ui;
  RenderSystem& rs = RenderSystem::Ensure(scene);
  UiSystem& ui = scene.AddSystem<UiSystem>();
  rs.AddOverlay(&ui, 100);
  return ui;
}

void UiSystem::Register(Canvas* c) {
  // A canvas listed twice would have its items collected and drawn twice.
  if (std::find(_canvases.begin(), _canvases.end(), c) == _canvases.end()) _canvases.push_back(c);
}

void UiSystem::Unregister(Canvas* c) { std::erase(_canvases, c); }

// ---- layout and the list of what is drawn, in drawing order ----

void UiSystem::CollectNode(Transform& t, float alpha, bool blocks, int clip, float scale) {
  SceneObject& o = t.gameObject();
  // Returning here leaves out the whole subtree, as children are reached only through this node.
  if (!o.activeSelf()) return;
  RectTransform* rt = o.GetComponent<RectTransform>();
  if (rt) {
    Transform* p = t.parent();
    RectTransform* pr = p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
    if (pr) {
      // The walk goes from parent to child, so the parent's stored rectangle is already current
      // and needs no refresh.
      rt->Apply(pr->layoutRect().size(), pr->pivot);
    } else {
      Vector2 pp;
      Vector2 ps = rt->ParentSize(&pp);
      rt->Apply(ps, pp);
    }
  }
  if (const CanvasGroup* g = o.GetComponent<CanvasGroup>()) {
    // Nested groups multiply: 0.5 inside 0.5 gives 0.25. Once a group stops blocking raycasts, no
    // group below it can turn that back on.
    alpha *= g->alpha;
    blocks = blocks && g->blocksRaycasts;
  }
  // The mask is handled before the components, so it clips this object's own graphics as well as
  // its children.
  if (rt && o.GetComponent<RectMask>()) {
    Rect r = rt->worldRect();
    ClipRect c{r.x, r.y, r.width, r.height};
    if (clip >= 0) {
      const ClipRect& outer = _clipRects[static_cast<size_t>(clip)];
      float x0 = std::max(c.x, outer.x), y0 = std::max(c.y, outer.y);
      float x1 = std::min(c.x + c.w, outer.x + outer.w), y1 = std::min(c.y + c.h, outer.y + outer.h);
      // Cut to the enclosing mask, and empty when the two do not meet. The outer reference is
      // finished with before the push below, which may move the list.
      c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    _clipRects.push_back(c);
    // clip is this call's own copy, so siblings of the masked object keep the outer clip.
    clip = static_cast<int>(_clipRects.size()) - 1;
  }
  for (const auto& comp : o.components()) {
    auto* g = dynamic_cast<Graphic*>(comp.get());
    // A graphic that is no raycast target is still listed, because the same list is used for
    // drawing.
    if (g && g->enabled()) _items.push_back({g, alpha, blocks && g->raycastTarget, clip, scale});
  }
  // Children come after their parent, so they are drawn over it and hit before it.
  for (Transform* child : t.children()) CollectNode(*child, alpha, blocks, clip, scale);
}

void UiSystem::Collect() {
  _items.clear();
  _clipRects.clear();
  // Sorting a copy keeps _canvases in registration order, which decides between canvases with
  // equal sorting order.
  _sorted.assign(_canvases.begin(), _canvases.end());
  // Few canvases: an insertion sort keeps ties in order and needs no buffer.
  for (size_t i = 1; i < _sorted.size(); ++i)
    for (size_t j = i; j > 0 && _sorted[j]->sortingOrder < _sorted[j - 1]->sortingOrder; --j)
      std::swap(_sorted[j], _sorted[j - 1]);
  for (Canvas* c : _sorted) {
    if (!c->isActiveAndEnabled()) continue;
    // A canvas inside another is drawn with it, in hierarchy order.
    Transform* p = c->transform().parent();
    if (p && p->gameObject().GetComponentInParent<Canvas>()) continue;
    CollectNode(c->transform(), 1.0f, true, -1, c->scaleFactor());
  }
  _collectedFrame = scene().time().frameCount();
}

void UiSystem::Layout() { Collect(); }

// ---- hit testing ----

Graphic* UiSystem::Raycast(Vector2 p) {
  // Collects afresh, so layout changes made since the last pass, even by a handler a moment ago,
  // count in the test.
  Collect();
  for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
    if (!it->blocks || !it->graphic->isActiveAndEnabled()) continue;
    if (it->clipIndex >= 0) {
      const ClipRect& c = _clipRects[static_cast<size_t>(it->clipIndex)];
      // A graphic may reach beyond its mask, but the hidden part must not take presses.
      if (p.x < c.x || p.x > c.x + c.w || p.y < c.y || p.y > c.y + c.h) continue;
    }
    if (it->graphic->HitTest(p)) return it->graphic;
  }
  return nullptr;
}

// Climbs from the object to the root and stops at the first one with a live component of type H. A
// press that lands on a child graphic of a button thus reaches the button.
template <class H>
SceneObject* UiSystem::HandlerUp(SceneObject* from) {
  for (SceneObject* o = from; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    for (const auto& c : o->components())
      if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return o;
  return nullptr;
}

namespace {

// Delivers to every live, enabled component of `o` that handles the event.
template <class H, class F>
void Send(SceneObject* o, F&& f) {
  // An earlier handler of the same event may have destroyed the target or switched it off.
  if (!o || o->destroyed() || !o->activeInHierarchy()) return;
  // Handlers may add components; walk by index.
  const auto& comps = o->components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (auto* h = dynamic_cast<H*>(comps[i].get()); h && comps[i]->isActiveAndEnabled()) f(*h);
}

// The object may have been freed, so its address is looked up among the scene's objects first and
// it is read only when found. This walks the whole scene, so Move limits it to once a frame.
bool StillThere(Scene* scene, SceneObject* o) {
  if (!o || !scene) return false;
  bool found = false;
  scene->ForEachObject([&](SceneObject& x) { found = found || &x == o; });
  return found && !o->destroyed();
}

}  // namespace

SceneObject* UiSystem::PressTargetAt(Vector2 p) {
  Graphic* g = Raycast(p);
  if (!g) return nullptr;
  // Prefers a press handler and falls back to a click handler, the same order in which Down
  // chooses its press target.
  SceneObject* t = HandlerUp<IPointerDownHandler>(&g->gameObject());
  return t ? t : HandlerUp<IPointerClickHandler>(&g->gameObject());
}

// ---- routing ----

UiSystem::PointerState& UiSystem::StateFor(int id) {
  // States are kept after release, so a pointer id that returns finds its old one.
  for (auto& s : _pointers)
    if (s.id == id) return s;
  _pointers.push_back({});
  _pointers.back().id = id;
  return _pointers.back();
}

// A forced target replaces the hit test. It also rules out dragging, and the key mark keeps Up
// from sending a click.
void UiSystem::Down(PointerState& s, Vector2 p, SceneObject* forcedTarget) {
  s.down = true;
  s.key = forcedTarget != nullptr;
  PointerEventData& e = s.data;
  // Clears whatever the previous press left behind, including its dragging flag, before the new
  // targets are chosen.
  e = {};
  e.pointerId = s.id;
  e.position = e.pressPosition = p;
  if (forcedTarget) {
    e.hit = forcedTarget;
  } else {
    Graphic* g = Raycast(p);
    e.hit = g ? &g->gameObject() : nullptr;
  }
  // A press on nothing still counts as down, so its moves and release are followed without a
  // target.
  if (!e.hit) return;
  SceneObject* press = HandlerUp<IPointerDownHandler>(e.hit);
  SceneObject* click = HandlerUp<IPointerClickHandler>(e.hit);
  e.pointerPress = press ? press : click;
  // The drag handler is looked up separately and may sit higher than the press target, as with a
  // scrolling row around a button.
  e.pointerDrag = forcedTarget ? nullptr : HandlerUp<IDragHandler>(e.hit);
  e.eligibleForClick = true;
  if (press) Send<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void UiSystem::Move(PointerState& s, Vector2 p) {
  PointerEventData& e = s.data;
  // Position and delta are kept up to date even while the pointer is not pressed.
  e.delta = p - e.position;
  e.position = p;
  if (!s.down) return;
  // Objects are freed only between frames: once a frame is enough to check.
  if (s.checkedFrame != scene().time().frameCount()) {
    Scene* scene = &this->scene();
    if (e.pointerDrag && !StillThere(scene, e.pointerDrag)) e.pointerDrag = nullptr;
    if (e.pointerPress && !StillThere(scene, e.pointerPress)) e.pointerPress = nullptr;
    s.checkedFrame = scene->time().frameCount();
  }
  // Measured from the press, not from the last step, so slow movement adds up. With a threshold of
  // 10, steps of 4 pixels start the drag at the third.
  if (!e.dragging && e.pointerDrag && (p - e.pressPosition).magnitude() >= dragThreshold) {
    e.dragging = true;
    // The first drag step carries all the movement since the press, so a
    // drag's steps add up to the whole way the pointer went.
    e.delta = p - e.pressPosition;
    // After a press at x = 0 and a move to 6, a move to 12 that starts the drag reports a delta of
    // 12, not 6. OnDrag below receives the same delta in this call.
    Send<IBeginDragHandler>(e.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    // A drag taken by something else (a page row under a tile) cancels the press.
    if (e.pointerPress && e.pointerPress != e.pointerDrag) {
      // The pressed object is told of a release so that it does not stay pressed, and then it is
      // forgotten, so no click follows. When one object takes both press and drag, the press
      // stands and a click is still possible.
      Send<IPointerUpHandler>(e.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
      e.pointerPress = nullptr;
      e.eligibleForClick = false;
    }
  }
  if (e.dragging && e.pointerDrag) Send<IDragHandler>(e.pointerDrag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void UiSystem::Up(PointerState& s, Vector2 p) {
  PointerEventData& e = s.data;
  e.delta = p - e.position;
  e.position = p;
  if (!s.down) return;
  // Cleared before any handler runs, so the press already counts as over while they do.
  s.down = false;
  Scene* scene = &this->scene();
  // Looked up again here, because the object may have gone since the last check in Move.
  if (e.pointerPress && StillThere(scene, e.pointerPress)) {
    SceneObject* press = e.pointerPress;
    Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (e.eligibleForClick && !s.key) {
      Graphic* g = Raycast(p);
      SceneObject* under = g ? HandlerUp<IPointerClickHandler>(&g->gameObject()) : nullptr;
      // A click needs the release to land on the object that was pressed, so sliding off before
      // letting go cancels it.
      if (under == press) Send<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
  }
  // The end of a drag is sent after the release and any click.
  if (e.dragging && e.pointerDrag && StillThere(scene, e.pointerDrag))
    Send<IEndDragHandler>(e.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  e.dragging = false;
  // Cleared so that a later release without a new target finds nothing to call.
  e.pointerPress = e.pointerDrag = e.hit = nullptr;
}

void UiSystem::Route(const PointerEvent& ev) {
  bool key = ev.source == PointerEvent::Source::Key;
  // All keys share one state, under an id apart from the fingers and the mouse.
  PointerState& s = StateFor(key ? -1 : ev.pointerId);
  switch (ev.type) {
    case PointerEvent::Type::Down:
      // A second press without a release in between first ends the earlier one, so its target
      // still gets its release.
      if (s.down) Up(s, ev.position);
      if (key) {
        // Without a live target the key is only marked as held, and its release then passes
        // through Up without calling anything.
        if (keyPressTarget && keyPressTarget->activeInHierarchy())
          Down(s, ev.position, keyPressTarget);
        else
          s.down = true;
      } else {
        Down(s, ev.position, nullptr);
      }
      break;
    case PointerEvent::Type::Move:
      if (!key) Move(s, ev.position);
      break;
    case PointerEvent::Type::Up:
      // A release somewhere new is first treated as a move, so the last stretch can still start or
      // continue a drag. Up then sees a delta of zero.
      if (!key && s.down && !(ev.position == s.data.position)) Move(s, ev.position);
      Up(s, ev.position);
      break;
  }
}

void UiSystem::OnPumpEvents() {
  for (const PointerEvent& e : Input::events()) {
    Route(e);
    // A press of the mouse or a finger: the player has left the keyboard.
    if (e.type == PointerEvent::Type::Down && e.source != PointerEvent::Source::Key &&
        e.source != PointerEvent::Source::Script)
      _focusShown = false;
  }
  // Runs after the pointer events, so a press in the same batch hides the ring before the keys are
  // looked at.
  StepFocus();
}

// ---- keyboard focus ----

bool UiSystem::Pressable(Button* b) {
  // A button can take the focus when it is live, its centre is on the screen and a press there
  // would reach this very button. One covered by a dialog is therefore passed over.
  if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) return false;
  const RectTransform* rt = b->GetComponent<RectTransform>();
  if (!rt) return false;
  const Vector2 c = rt->worldCenter().xy();
  if (c.x < 0 || c.y < 0 || c.x > static_cast<float>(Screen::width()) || c.y > static_cast<float>(Screen::height()))
    return false;
  return PressTargetAt(c) == &b->gameObject();
}

std::vector<Button*> UiSystem::FocusableButtons() {
  Collect();
  std::vector<Button*> out;
  for (const Item& it : _items) {
    if (it.alpha <= 0.0f) continue;
    Button* b = it.graphic->GetComponent<Button>();
    // A button can own several graphics and so appear more than once in the items, but it is
    // listed once.
    if (b && std::find(out.begin(), out.end(), b) == out.end() && Pressable(b)) out.push_back(b);
  }
  // Reading order: rows from the top (centres within a fifth of a button's
  // height of each other share a row), left to right in a row.
  auto centre = [](Button* b) { return b->GetComponent<RectTransform>()->worldCenter().xy(); };
  // y grows upwards, so the larger centre comes first.
  std::stable_sort(out.begin(), out.end(), [&](Button* a, Button* b) { return centre(a).y > centre(b).y; });
  std::vector<Button*> sorted;
  for (size_t i = 0; i < out.size();) {
    size_t j = i + 1;
    const float rowY = centre(out[i]).y;
    // Rows are measured from their first button, so small offsets cannot add up along a row. With
    // centres at 500, 480 and 470, buttons 200 high allow 40 and share one row, while buttons 100
    // high allow 24 and put the third in the next row.
    const float tol = std::max(24.0f, out[i]->GetComponent<RectTransform>()->worldRect().height * 0.2f);
    while (j < out.size() && rowY - centre(out[j]).y <= tol) ++j;
    std::stable_sort(out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(j),
                     [&](Button* a, Button* b) { return centre(a).x < centre(b).x; });
    sorted.insert(sorted.end(), out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(j));
    i = j;
  }
  return sorted;
}

void UiSystem::StepFocus() {
  const bool next = Input::KeyPressedThisFrame(Keys::Tab) || Input::KeyPressedThisFrame(Keys::Down) ||
                    Input::KeyPressedThisFrame(Keys::Right);
  const bool back = Input::KeyPressedThisFrame(Keys::ShiftTab) || Input::KeyPressedThisFrame(Keys::Up) ||
                    Input::KeyPressedThisFrame(Keys::Left);
  // Done before the keys are read: if the focused button can no longer be pressed, the next key
  // starts again from an end of the list.
  if (_focusShown && !Pressable(_focus)) _focusShown = false;
  if (next || back) {
    const std::vector<Button*> list = FocusableButtons();
    if (!list.empty()) {
      const auto at = std::find(list.begin(), list.end(), _focus);
      const long n = static_cast<long>(list.size());
      if (at == list.end() || !_focusShown) {
        // Without a visible focus, forward keys begin at the first button and backward keys at the
        // last.
        _focus = list[static_cast<size_t>(next ? 0 : n - 1)];
        _focusShown = true;
      } else {
        // Past the last button (or before the first) the focus leaves the
        // buttons: the space bar holds the rope again.
        const long i = (at - list.begin()) + (next ? 1 : -1);
        // With three buttons and the focus on index 2, a forward key gives 3 and hides the ring.
        // The next key then enters from an end again.
        _focusShown = i >= 0 && i < n;
        if (_focusShown) _focus = list[static_cast<size_t>(i)];
      }
    }
  } else if (_focusShown && (Input::KeyPressedThisFrame(Keys::Return) || Input::KeyPressedThisFrame(Keys::Space))) {
    const Vector2 c = _focus->GetComponent<RectTransform>()->worldCenter().xy();
    // An id of its own keeps this press from disturbing a finger or mouse button that is held at
    // the same time.
    PointerState& s = StateFor(-1001);
    Down(s, c, nullptr);
    Up(s, c);
  }
  // Reported on each call, so the input side also learns when the focus was hidden by a press or
  // by the button going away.
  Input::SetKeyFocusActive(_focusShown);
}

// ---- buttons by name ----

Button* UiSystem::FindButton(std::string_view name) const {
  Button* found = nullptr;
  scene().ForEachObject([&](SceneObject& o) {
    // The first live match in scene order wins, and later objects of the same name are ignored.
    if (found || o.name != name || !o.activeInHierarchy()) return;
    if (Button* b = o.GetComponent<Button>(); b && b->isActiveAndEnabled()) found = b;
  });
  return found;
}

std::vector<std::string> UiSystem::ButtonNames() const {
  // Collect changes only the system's working lists and the layout, but it is not const, hence the
  // cast.
  const_cast<UiSystem*>(this)->Collect();
  std::vector<std::string> names;
  for (const Item& it : _items) {
    SceneObject* o = &it.graphic->gameObject();
    Button* b = o->GetComponent<Button>();
    // Names come in drawing order, and buttons sharing a name appear once.
    if (b && b->isActiveAndEnabled() && std::find(names.begin(), names.end(), o->name) == names.end())
      names.push_back(o->name);
  }
  // Buttons without a graphic of their own are still buttons.
  scene().ForEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    if (Button* b = o.GetComponent<Button>();
        b && b->isActiveAndEnabled() && std::find(names.begin(), names.end(), o.name) == names.end())
      names.push_back(o.name);
  });
  return names;
}

std::vector<std::pair<std::string, bool>> UiSystem::AllButtonNames() const {
  std::vector<std::pair<std::string, bool>> out;
  for (std::string& n : ButtonNames()) out.emplace_back(std::move(n), true);
  scene().ForEachObject([&](SceneObject& o) {
    if (o.activeInHierarchy() || !o.GetComponent<Button>()) return;
    // A name already listed is not added again, so a live button takes precedence over an inactive
    // one of the same name.
    for (auto& e : out)
      if (e.first == o.name) return;
    out.emplace_back(o.name, false);
  });
  return out;
}

bool UiSystem::TapButton(std::string_view name, std::string& error) {
  Button* b = FindButton(name);
  if (!b) {
    error = Str("no live button named '", name, "'");
    return false;
  }
  if (!b->IsInteractable()) {
    error = Str("button '", name, "' is not interactable");
    return false;
  }
  RectTransform* rt = b->GetComponent<RectTransform>();
  if (!rt) {
    error = Str("button '", name, "' has no rectangle to tap");
    return false;
  }
  Vector2 centre = rt->worldCenter().xy();
  // Tested before pressing, so a covered button is reported as an error instead of the tap landing
  // on whatever lies above it.
  SceneObject* target = PressTargetAt(centre);
  if (target != &b->gameObject()) {
    Graphic* top = Raycast(centre);
    error = Str("button '", name, "' is covered at its centre by '",
                top ? top->gameObject().name : std::string("nothing"), "'");
    return false;
  }
  // A finger of its own, down and up at the centre.
  PointerState& s = StateFor(-1000);
  // Goes through the normal routing, so the button's handlers get the same calls as from a real
  // finger.
  Down(s, centre, nullptr);
  Up(s, centre);
  return true;
}

// ---- drawing ----

bool UiSystem::CoversScreen(Color& colour) {
  Collect();
  // Tells the next DrawOverlay to use this list as it is instead of collecting again.
  _collected = true;
  _coverIndex = 0;
  // The last plain picture over the whole screen, all but opaque, unclipped.
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  bool covered = false;
  for (size_t i = 0; i < _items.size(); ++i) {
    const Item& it = _items[i];
    // Cheapest tests first: most items are neither opaque nor screen-sized.
    if (it.clipIndex >= 0 || it.alpha * it.graphic->color.a < kCoverAlpha) continue;
    const RectTransform* rt = it.graphic->rectTransform();
    if (!rt) continue;
    const Rect r = rt->worldRect();
    // Half a pixel of slack on each side lets rounding in the layout pass.
    if (r.x > 0.5f || r.y > 0.5f || r.x + r.width < w - 0.5f || r.y + r.height < h - 0.5f) continue;
    const auto* img = dynamic_cast<const Image*>(it.graphic);
    if (!img || !it.graphic->isActiveAndEnabled()) continue;
    // An image without a sprite qualifies. One with a sprite must be plain all over, since a
    // border may hold round corners that show what lies behind.
    if (img->sprite && !(img->sprite->plainCentre && !img->sprite->hasBorder())) continue;
    colour = img->color;
    // The search goes on after a match: later items lie higher, so the last match lets DrawOverlay
    // skip the most.
    _coverIndex = i;
    covered = true;
  }
  return covered;
}

void UiSystem::DrawOverlay(RenderDevice& device) {
  if (!_collected) {
    Collect();
    // With no CoversScreen call beforehand, nothing is known to cover the screen and drawing
    // starts at the first item.
    _coverIndex = 0;
  }
  // Used up here, so the next frame does not draw from an old list.
  _collected = false;
  UiDrawContext& ctx = *_ctx;
  ctx.Begin(device);
  int clip = -1;
  for (size_t i = _coverIndex; i < _items.size(); ++i) {
    const Item& it = _items[i];
    if (!it.graphic->isActiveAndEnabled()) continue;
    // Nothing to see: see-through (a catcher, a faded panel), or wholly
    // outside its clip (the tiles of the pages not shown).
    if (it.alpha <= 0.0f || it.graphic->color.a <= 0.0f) continue;
    if (it.clipIndex >= 0)
      if (const RectTransform* rt = it.graphic->rectTransform()) {
        const ClipRect& c = _clipRects[static_cast<size_t>(it.clipIndex)];
        const Rect r = rt->worldRect();
        if (r.x >= c.x + c.w || r.x + r.width <= c.x || r.y >= c.y + c.h || r.y + r.height <= c.y) continue;
      }
    // The clip changes only between items with different masks, which keeps batches together. Its
    // rectangle is already cut to the outer masks, so the previous one is popped rather than
    // nested.
    if (it.clipIndex != clip) {
      if (clip >= 0) ctx.PopClip();
      clip = it.clipIndex;
      if (clip >= 0) {
        const ClipRect& c = _clipRects[static_cast<size_t>(clip)];
        ctx.PushClip(c.x, c.y, c.w, c.h);
      }
    }
    // Set for each item, as canvases can differ in scale and Text sizes its glyphs by it.
    ctx.canvasScale = it.scale;
    it.graphic->DrawUi(ctx, it.alpha);
  }
  // The last mask must go before the ring is drawn, or it would cut the ring.
  if (clip >= 0) ctx.PopClip();
  // The focus ring, over everything.
  if (_focusShown && _focus && _focus->isActiveAndEnabled())
    if (const RectTransform* rt = _focus->GetComponent<RectTransform>()) {
      const Rect r = rt->worldRect();
      // Scales with the screen but is at least 4 pixels: 1080 high gives 4.5, and 720 would give 3
      // and so gets 4. The margin of one and a half widths leaves a gap of half a width around the
      // button.
      const float w = std::max(4.0f, static_cast<float>(Screen::height()) / 240.0f), m = w * 1.5f;
      const float x = r.x - m, y = r.y - m, rw = r.width + 2 * m, rh = r.height + 2 * m;
      ctx.FillRect(x, y, rw, w, focusColour);
      ctx.FillRect(x, y + rh - w, rw, w, focusColour);
      ctx.FillRect(x, y, w, rh, focusColour);
      ctx.FillRect(x + rw - w, y, w, rh, focusColour);
    }
  // Sends the last batch, which no later change of texture or clip would push out.
  ctx.Flush();
}

}  // namespace qm
