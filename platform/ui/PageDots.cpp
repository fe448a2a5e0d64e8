/*
 * Copies the page and visibility of a PagedScroll to its dots on each LateUpdate.
 */
#include "platform/ui/PageDots.h"

#include "platform/ui/Image.h"
#include "platform/ui/PagedScroll.h"

namespace qm {

void PageDots::LateUpdate() {
  if (!pages) return;
  // This is the chosen page, so the lit dot changes before the row has finished sliding.
  const int page = pages->currentPage();
  // Shown with their pages only.
  const bool shown = pages->isActiveAndEnabled();
  for (size_t i = 0; i < dots.size(); ++i)
    if (dots[i]) {
      dots[i]->color = static_cast<int>(i) == page ? current : other;
      dots[i]->SetEnabled(shown);
    }
}

}  // namespace qm
