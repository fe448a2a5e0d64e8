#pragma once
// What a widget is told about a pointer, and the interfaces a component
// implements to hear about it. Events go to the topmost element under the
// pointer and then up its ancestors to the first component that handles them.

#include "platform/core/Math.h"

namespace qm {

class SceneObject;

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 delta;          // movement since the last event of this pointer
  Vector2 pressPosition;  // where it went down
  bool dragging = false;
  bool eligibleForClick = true;
  SceneObject* pointerPress = nullptr;  // object that got the down event
  SceneObject* pointerDrag = nullptr;   // object that gets the drag events
  SceneObject* hit = nullptr;           // topmost element under the pointer at the down
};

class IPointerDownHandler {
 public:
  virtual void OnPointerDown(PointerEventData& e) = 0;

 protected:
  ~IPointerDownHandler() = default;
};
class IPointerUpHandler {
 public:
  virtual void OnPointerUp(PointerEventData& e) = 0;

 protected:
  ~IPointerUpHandler() = default;
};
class IPointerClickHandler {
 public:
  virtual void OnPointerClick(PointerEventData& e) = 0;

 protected:
  ~IPointerClickHandler() = default;
};
class IBeginDragHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& e) = 0;

 protected:
  ~IBeginDragHandler() = default;
};
class IDragHandler {
 public:
  virtual void OnDrag(PointerEventData& e) = 0;

 protected:
  ~IDragHandler() = default;
};
class IEndDragHandler {
 public:
  virtual void OnEndDrag(PointerEventData& e) = 0;

 protected:
  ~IEndDragHandler() = default;
};

}  // namespace qm
