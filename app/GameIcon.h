#pragma once
// The game's icon, drawn by the game itself: a diamond on a rope against the
// night-blue tile of the screens. Used for the window and, through
// --write-icon, for the desktop's icon files at build time (PNG at each size,
// and SVG when the file's name ends in .svg).

#include <memory>
#include <string>

namespace qm {

class Sprite;

// An icon of size x size pixels (16 to 1024).
std::shared_ptr<Sprite> PaintGameIcon(int size);
// The same drawing as a scalable SVG document.
std::string GameIconSvg();

}  // namespace qm
