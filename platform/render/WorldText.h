#pragma once
// Text standing in the 3D world, drawn by cameras like any other renderer.
// Its picture is rebuilt only when the text, size or style changes.

#include <cstdint>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/render/TextRaster.h"

namespace qm {

class WorldText : public Renderer {
 public:
  std::string text;
  float fontSize = 1.0f;  // size of the letters (the font's em) in world units
  Color color = Color::white();
  bool bold = true;
  TextAlignment alignment = TextAlignment::MiddleCenter;

  void SetText(std::string t) { text = std::move(t); }

  // Size of the text block in world units, for the current text.
  Vector2 size() const;

  Bounds bounds() const override;
  Bounds localBounds() const override;
  void Draw(RenderQueue& queue) const override;

 private:
  const TextRaster& Raster() const;
  mutable TextRaster _raster;
};

}  // namespace qm
