#pragma once
// Placement of a UI element inside its parent's rectangle, as in screen-space
// UI layouts: the anchors pick a point or a stretch of the parent's rectangle,
// the pivot is the element's own reference point, the anchored position moves
// the pivot from the anchor point, and the size delta adds to the anchored
// stretch. The object's Transform carries the result: its local position is
// the pivot in the parent's space, and under a canvas its world position is
// in screen pixels (origin bottom-left). Scale and rotation come from the
// Transform as usual.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 size() const { return {width, height}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

class Canvas;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};

  // Helpers for builders.
  RectTransform& SetAnchors(Vector2 mn, Vector2 mx) {
    anchorMin = mn;
    anchorMax = mx;
    return *this;
  }
  // Fills the parent (anchors 0..1, no size delta, centred).
  RectTransform& Stretch(float inset = 0);
  // Anchored at one point of the parent, with a fixed size.
  RectTransform& Place(Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivotPoint = {0.5f, 0.5f});

  // The rectangle in the element's own space (pivot at the origin).
  Rect rect() const;
  // The rectangle as of the last layout pass, without bringing it up to date.
  Rect layoutRect() const { return {-pivot.x * _size.x, -pivot.y * _size.y, _size.x, _size.y}; }
  // Edges relative to the anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsets(Vector2 offMin, Vector2 offMax);
  // Resizes along one axis (0 = x, 1 = y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The pivot in world space (screen pixels under a canvas).
  Vector3 position() const;
  // Moves the pivot to a world point (adjusts the anchored position).
  void SetPosition(Vector3 world);
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 corners[4]) const;
  // The middle of the rectangle in world (screen) space.
  Vector3 worldCenter() const;
  // Axis-aligned box around the world corners.
  Rect worldRect() const;
  // Whether a world (screen) point lies inside the rotated, scaled rectangle.
  bool ContainsScreenPoint(Vector2 p) const;

  // Brings the Transform up to date with the parent's rectangle; called by
  // the UI system top-down every frame and by the getters above on demand.
  void Apply(Vector2 parentSize, Vector2 parentPivot);
  // Size of the parent's rectangle (the screen when there is no parent rect).
  Vector2 ParentSize(Vector2* parentPivot = nullptr) const;

  // The size of this rectangle given the parent's size.
  Vector2 SizeIn(Vector2 parentSize) const {
    return {(anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x,
            (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y};
  }

 private:
  friend class Canvas;
  void Refresh() const;
  Canvas* _canvas = nullptr;  // set when this is a canvas's root
  Vector3 _applied;           // local position last written to the Transform
  bool _hasApplied = false;
  Vector2 _size;  // last computed size
};

}  // namespace qm
