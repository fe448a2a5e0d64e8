#pragma once
// A row of dots under a paged scroll: one per page, the current one lit,
// shown while the scroll is.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class Image;
class PagedScroll;

class PageDots : public Component {
 public:
  PagedScroll* pages = nullptr;
  std::vector<Image*> dots;  // one per page, in order
  Color current = Color::white();
  Color other{1, 1, 1, 0.3f};

  void LateUpdate() override;
};

}  // namespace qm
