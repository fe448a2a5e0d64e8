#pragma once
// A UI text label drawn with SDL2_ttf. Its picture is rebuilt only when the
// text, the pixel size (font size times the canvas scale), the style or the
// wrap width changes; colour and alpha are applied when drawing.

#include <string>

#include "platform/render/TextRaster.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace qm {

class Text : public Graphic {
 public:
  enum class FontStyle { Normal, Bold };
  enum class Overflow { Wrap, Overflow };

  // Labels let the pointer through to what lies beneath (a button's label
  // passes its press on to the button; a HUD label does not block the play area).
  Text() { raycastTarget = false; }

  std::string text;
  float fontSize = 48;  // canvas units (reference pixels)
  FontStyle fontStyle = FontStyle::Bold;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  Overflow horizontalOverflow = Overflow::Wrap;
  // One line, drawn smaller than fontSize when needed to fit the width of
  // its rectangle (a counter that grows never wraps or runs out).
  bool shrinkToFit = false;

  void SetText(std::string t) { text = std::move(t); }

  // Size the text takes in canvas units at the current text and size.
  Vector2 preferredSize();
  // For tests and benchmarks: how many times the picture was rebuilt.
  uint64_t rebuildCount() const { return _raster.rebuildCount(); }

  // Where the text's block was last drawn, in screen pixels (origin
  // bottom-left); empty until drawn. Layout checks clear it, draw, and read it.
  Rect drawnRect;

  void DrawUi(UiDrawContext& ctx, float alpha) override;
  bool HitTest(Vector2 screenPoint) const override;

 private:
  // The pixel size and wrap width the label is drawn with at this scale.
  void DrawSize(float scale, float rectWidth, int& pixel, int& wrap);
  TextRaster _raster;
  std::string _fitText;
  int _fitBase = -1, _fitWidth = -1, _fitPixel = 0;
  bool _fitBold = false;
};

}  // namespace qm
