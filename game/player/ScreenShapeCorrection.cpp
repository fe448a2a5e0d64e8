/*
 * Maps a width-to-height ratio onto a value along a straight line through two configured ends,
 * then holds the result at either end whose clamp flag is on.
 */
#include "game/player/ScreenShapeCorrection.h"

#include "game/player/Util.h"
#include "platform/core/DataFile.h"
#include "platform/core/Input.h"

namespace qm {

void AspectCorrection::Setup() {
  SetupForAspect(static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()));
}

void AspectCorrection::SetupForAspect(float aspect) {
  _aspect = aspect;
  eval = Eval();
}

float AspectCorrection::Eval() const {
  // Unclamped on purpose: an end whose flag is off extrapolates for screens
  // beyond the two ratios.
  float r = Util::Remap(_aspect, tallScreenRatio, shortScreenRatio, tallValue, shortValue);
  // The values may run either way, so which side counts as beyond an end depends on their order.
  // With the default fields, ratio 0.6 gives 0.48, while 0.9 gives 1.52, which clampShort cuts to
  // 1.
  if (shortValue > tallValue) {
    if (clampShort && r > shortValue) return shortValue;
    if (clampTall && r < tallValue) return tallValue;
    return r;
  }
  if (clampShort && r < shortValue) return shortValue;
  if (clampTall && r > tallValue) return tallValue;
  return r;
}

AspectCorrection AspectCorrection::FromData(const DataNode& node) {
  AspectCorrection a;
  a.tallScreenRatio = node.FloatOr("tallScreenRatio", a.tallScreenRatio);
  a.shortScreenRatio = node.FloatOr("shortScreenRatio", a.shortScreenRatio);
  // Equal ratios would divide by zero in the mapping.
  if (a.shortScreenRatio == a.tallScreenRatio) node.Fail("shortScreenRatio must differ from tallScreenRatio");
  a.tallValue = node.FloatOr("tallValue", a.tallValue);
  a.shortValue = node.FloatOr("shortValue", a.shortValue);
  a.clampShort = node.BoolOr("clampShort", a.clampShort);
  a.clampTall = node.BoolOr("clampTall", a.clampTall);
  return a;
}

}  // namespace qm
