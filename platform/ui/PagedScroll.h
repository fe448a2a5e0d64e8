#pragma once
// A horizontal row of pages that the player swipes one at a time. The pages
// are the children of `content`, each as wide as this control's rectangle,
// laid out left to right. A drag moves the row with the pointer; on release it
// snaps to the nearest page, or to the next one in the direction of a quick
// or long enough swipe. Changing the page raises onPageChanged with the new
// index (once per change, when the target page is chosen). Put a RectMask on
// the same object to hide the pages beside the current one.

#include "platform/core/Component.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiEvent.h"

namespace qm {

class RectTransform;

class PagedScroll : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  RectTransform* content = nullptr;  // defaults to the first child
  float snapTime = 0.15f;            // smoothing time of the snap, seconds (unscaled)
  float swipeFraction = 0.2f;        // a drag of this fraction of a page turns it
  float swipeSpeed = 1200.0f;        // or a release faster than this, canvas units per second
  UiEvent<int> onPageChanged;

  int currentPage() const { return _page; }
  int pageCount() const;
  // Goes to page i (clamped); without animation the row jumps there.
  void GoToPage(int i, bool animate = true);
  void NextPage() { GoToPage(_page + 1); }
  void PreviousPage() { GoToPage(_page - 1); }
  // Where the row stands, in pages (0 = first page fully shown).
  float scrollPosition() const;
  bool settling() const { return _settling; }

  void Start() override;
  void LateUpdate() override;

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  float PageWidth() const;
  void Layout();
  void SetPage(int i);

  int _page = 0;
  float _offset = 0;  // content x in canvas units (0 at page 0, negative further on)
  float _velocity = 0;
  float _dragStartOffset = 0;
  float _dragSpeed = 0;
  double _lastDragTime = 0;
  bool _dragging = false;
  bool _settling = false;
};

}  // namespace qm
