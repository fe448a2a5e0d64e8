/*
 * Keeps a chosen page and a row offset, and moves the offset towards the page. A drag shifts the
 * offset directly; its release, a key or a call chooses the page, and LateUpdate then eases the
 * offset there. Layout is what turns the offset into positions, so each change of it must be
 * followed by a Layout.
 */
#include "platform/ui/PagedScroll.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SmoothDamp.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

namespace qm {

// A page chosen before this is kept only if content was already set, because without content the
// page count is zero and SetPage falls back to page 0.
void PagedScroll::Start() {
  if (!content && transform().childCount() > 0)
    content = transform().GetChild(0)->gameObject().GetComponent<RectTransform>();
  _offset = -static_cast<float>(_page) * PageWidth();
  Layout();
}

int PagedScroll::pageCount() const { return content ? static_cast<int>(content->transform().childCount()) : 0; }

float PagedScroll::PageWidth() const {
  const RectTransform* rt = GetComponent<RectTransform>();
  return rt ? rt->rect().width : 0.0f;
}

float PagedScroll::scrollPosition() const {
  float w = PageWidth();
  return w > 0 ? -_offset / w : 0.0f;
}

// Does not move the row; callers do that. The page is stored before the event is raised, so a
// listener reading currentPage sees the new one.
void PagedScroll::SetPage(int i) {
  int n = pageCount();
  i = n > 0 ? Mathf::Clamp(i, 0, n - 1) : 0;
  if (i == _page) return;
  _page = i;
  onPageChanged.Invoke(_page);
}

void PagedScroll::GoToPage(int i, bool animate) {
  SetPage(i);
  _velocity = 0;
  // An inactive control jumps too, as it cannot count on LateUpdate to carry the animation.
  if (!animate || !isActiveAndEnabled()) {
    _offset = -static_cast<float>(_page) * PageWidth();
    _settling = false;
    Layout();
  } else {
    _settling = true;
  }
}

void PagedScroll::Layout() {
  if (!content) return;
  float w = PageWidth();
  // The content is one page wide and its pages run out past its right side. With pages 1080 wide,
  // page 2 starts at 2160, and an offset of -2160 brings it into view.
  content->anchorMin = {0, 0};
  content->anchorMax = {1, 1};
  content->pivot = {0, 0.5f};
  content->sizeDelta = {0, 0};
  content->anchoredPosition = {_offset, 0};
  Transform& ct = content->transform();
  for (size_t i = 0; i < ct.childCount(); ++i) {
    RectTransform* page = ct.GetChild(i)->gameObject().GetComponent<RectTransform>();
    if (!page) continue;
    page->anchorMin = {0, 0};
    page->anchorMax = {1, 1};
    page->pivot = {0, 0.5f};
    page->sizeDelta = {0, 0};
    page->anchoredPosition = {static_cast<float>(i) * w, 0};
  }
}

void PagedScroll::LateUpdate() {
  // Page Up and Page Down (a pad's shoulders) turn the pages of a row on the
  // screen on top: one holding a button a press would reach now.
  const bool next = Input::KeyPressedThisFrame(Keys::PageDown), back = Input::KeyPressedThisFrame(Keys::PageUp);
  if ((next || back) && !_dragging)
    if (UiSystem* ui = UiSystem::Find(gameObject().scene())) {
      bool onTop = false;
      // The row counts as on top when it is an ancestor of at least one focusable button.
      for (Button* b : ui->FocusableButtons())
        for (Transform* t = &b->gameObject().transform(); t && !onTop; t = t->parent()) onTop = t == &transform();
      if (onTop) {
        if (next)
          NextPage();
        else
          PreviousPage();
      }
    }
  if (_settling && !_dragging) {
    float target = -static_cast<float>(_page) * PageWidth();
    _offset = SmoothDamp(_offset, target, _velocity, snapTime, scene().time().unscaledDeltaTime());
    // Smoothing only creeps up on its target, so the last half unit is closed at once to end the
    // settling.
    if (std::fabs(_offset - target) < 0.5f) {
      _offset = target;
      _velocity = 0;
      _settling = false;
    }
  }
  Layout();
}

void PagedScroll::OnBeginDrag(PointerEventData&) {
  _dragging = true;
  // Stops the easing, which would otherwise resume from the chosen page's pull once the drag ends
  // before a new target is set.
  _settling = false;
  _dragStartOffset = _offset;
  _dragSpeed = 0;
  _lastDragTime = scene().time().realtimeSinceStartupAsDouble();
}

void PagedScroll::OnDrag(PointerEventData& e) {
  // Pointer movement is in screen pixels and the offset in canvas units: at a scale of 0.5, 30
  // pixels are 60 units.
  float scale = transform().lossyScale().x;
  float dx = scale != 0 ? e.delta.x / scale : e.delta.x;
  float w = PageWidth();
  float minOffset = -static_cast<float>(std::max(0, pageCount() - 1)) * w;
  // Past either end the row follows at a third of the pointer's pace.
  if (_offset > 0 || _offset < minOffset) dx *= 1.0f / 3.0f;
  _offset += dx;
  double now = scene().time().realtimeSinceStartupAsDouble();
  double dt = now - _lastDragTime;
  // Events almost at the same instant keep the previous speed, as dividing by so short a time
  // would give a wild value.
  if (dt > 1e-4) _dragSpeed = static_cast<float>(dx / dt);
  _lastDragTime = now;
  Layout();
}

void PagedScroll::OnEndDrag(PointerEventData&) {
  _dragging = false;
  float w = PageWidth();
  // With pages 1080 wide and a fraction of 0.2, a drag from -1080 to -1320 still rounds to page 1,
  // but its -240 passes the limit of -216 and turns to page 2. Beyond either end SetPage clamps,
  // and the row settles back.
  int target = w > 0 ? static_cast<int>(std::lround(-_offset / w)) : _page;
  float moved = _offset - _dragStartOffset;
  // A short but deliberate or quick swipe turns one page.
  if (target == _page && w > 0) {
    if (moved < -swipeFraction * w || _dragSpeed < -swipeSpeed)
      target = _page + 1;
    else if (moved > swipeFraction * w || _dragSpeed > swipeSpeed)
      target = _page - 1;
  }
  SetPage(target);
  _settling = true;
}

}  // namespace qm
