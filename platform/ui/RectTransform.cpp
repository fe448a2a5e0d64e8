/*
 * Works out an element's size and local position from its anchors, pivot, offset and size relative
 * to its parent. Nothing is kept up to date in the background: reading a rectangle, position or
 * corner runs Refresh, which asks the parent for its rectangle first and so lays out the chain
 * from the top down. Apply then writes the result to the Transform. Under a top-level canvas,
 * world positions come out in screen pixels.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace qm {

RectTransform& RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {};
  // The inset is taken from both sides, so an inset of 10 in a parent 300 wide leaves 280.
  sizeDelta = {-2 * inset, -2 * inset};
  return *this;
}

RectTransform& RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivotPoint) {
  // With both anchors on one point the parent's size adds nothing, so sizeDelta is the actual
  // size.
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivotPoint;
  return *this;
}

Vector2 RectTransform::ParentSize(Vector2* parentPivot) const {
  Transform* p = transform().parent();
  RectTransform* pr = p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
  // Without a laid-out parent the screen stands in, with its origin at the lower left.
  if (!pr) {
    if (parentPivot) *parentPivot = {0, 0};
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  }
  Rect r = pr->rect();
  if (parentPivot) *parentPivot = pr->pivot;
  return r.size();
}

void RectTransform::Refresh() const {
  Vector2 pp;
  Vector2 ps = ParentSize(&pp);
  const_cast<RectTransform*>(this)->Apply(ps, pp);
}

void RectTransform::Apply(Vector2 parentSize, Vector2 parentPivot) {
  Transform& t = transform();
  // Only a canvas at the top covers the screen; one inside another UI
  // element is laid out like any rectangle.
  if (_canvas && (!t.parent() || !t.parent()->gameObject().GetComponent<RectTransform>())) {
    // A canvas covers the screen: canvas units scaled to pixels, its centre
    // at the screen's centre, so everything below has world positions in
    // screen pixels.
    float s = _canvas->scaleFactor();
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // These fields are overwritten at each refresh, so values set by hand on a top canvas do not
    // last. At a scale of 0.5, a screen 1080 pixels wide gives a canvas 2160 units wide.
    anchorMin = anchorMax = {0, 0};
    pivot = {0.5f, 0.5f};
    sizeDelta = {w / s, h / s};
    _size = sizeDelta;
    anchoredPosition = {w * 0.5f, h * 0.5f};
    Vector3 lp{w * 0.5f, h * 0.5f, 0};
    if (!(t.localPosition() == lp)) t.SetLocalPosition(lp);
    if (!(t.localScale() == Vector3{s, s, 1})) t.SetLocalScale({s, s, 1});
    _applied = lp;
    _hasApplied = true;
    return;
  }
  // Someone moved the Transform itself: keep that move.
  Vector3 current = t.localPosition();
  // Folding the move into anchoredPosition makes the formula below arrive at the moved place. On
  // the first pass there is nothing to compare with, so the Transform's earlier x and y are
  // replaced; z is kept throughout.
  if (_hasApplied && !(current == _applied))
    anchoredPosition += Vector2{current.x - _applied.x, current.y - _applied.y};

  // Local coordinates start at the parent's pivot. For a parent 400 wide with a centred pivot the
  // left side is -200; anchors 0.25 and 0.75 land on -100 and 100, and a sizeDelta of -20 makes
  // the width 180.
  Vector2 parentMin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
  Vector2 amin{parentMin.x + anchorMin.x * parentSize.x, parentMin.y + anchorMin.y * parentSize.y};
  Vector2 amax{parentMin.x + anchorMax.x * parentSize.x, parentMin.y + anchorMax.y * parentSize.y};
  _size = {amax.x - amin.x + sizeDelta.x, amax.y - amin.y + sizeDelta.y};
  Vector3 lp{amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x,
             amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y, current.z};
  if (!(current == lp)) t.SetLocalPosition(lp);
  _applied = lp;
  _hasApplied = true;
}

Rect RectTransform::rect() const {
  Refresh();
  return {-pivot.x * _size.x, -pivot.y * _size.y, _size.x, _size.y};
}

// The lower-left corner measured from the lower-left anchor; offsetMax does the same for the upper
// right.
Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsets(Vector2 offMin, Vector2 offMax) {
  // The size comes first because the position depends on it. Offsets of 10 and -10 with a centred
  // pivot give a sizeDelta of -20 and a position of 0.
  sizeDelta = offMax - offMin;
  anchoredPosition = {offMin.x + sizeDelta.x * pivot.x, offMin.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Vector2 ps = ParentSize();
  // Takes off what the anchors already span: a size of 300 between anchors 0 and 1 of a parent 400
  // wide needs -100.
  if (axis == 0)
    sizeDelta.x = size - (anchorMax.x - anchorMin.x) * ps.x;
  else
    sizeDelta.y = size - (anchorMax.y - anchorMin.y) * ps.y;
}

Vector3 RectTransform::position() const {
  Refresh();
  return transform().position();
}

void RectTransform::SetPosition(Vector3 world) {
  // Brings the parents and the last applied position up to date, so the second Refresh sees this
  // move alone and keeps it in anchoredPosition. Without it, a pending layout change would be
  // mixed into the move.
  Refresh();
  transform().SetPosition(world);
  Refresh();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  // Must come before the matrix is read, since it refreshes the Transform. Corners go round from
  // the lower left, then upper left, upper right and lower right; worldCenter and
  // ContainsScreenPoint rely on that order.
  Rect r = rect();
  const Matrix4x4& m = transform().localToWorldMatrix();
  corners[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
  corners[1] = m.MultiplyPoint3x4({r.x, r.y + r.height, 0});
  corners[2] = m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0});
  corners[3] = m.MultiplyPoint3x4({r.x + r.width, r.y, 0});
}

Vector3 RectTransform::worldCenter() const {
  Vector3 c[4];
  GetWorldCorners(c);
  return (c[0] + c[2]) * 0.5f;
}

// The upright box around the corners, so a square of side 100 turned by 45 degrees gives about 141
// each way.
Rect RectTransform::worldRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const {
  Vector3 c[4];
  GetWorldCorners(c);
  // Inside a convex quad: on the same side of all four edges.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    Vector2 a = c[i].xy(), b = c[(i + 1) % 4].xy();
    float cr = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    int s = cr > 0 ? 1 : (cr < 0 ? -1 : 0);
    if (s == 0) continue;  // on an edge counts as inside
    if (sign == 0)
      sign = s;
    else if (s != sign)
      return false;
  }
  // Either winding is accepted, so mirrored elements work. A rectangle collapsed to a line or
  // point contains nothing.
  return sign != 0;
}

}  // namespace qm
