#pragma once
// What the shop asks of the rest of the game: the meta folder reaches the
// game flow and the drawing of item pictures only through these.

#include <string_view>

namespace qm {

class RenderTexture;

class ShopHost {
 public:
  // The worn items changed: dress the player again.
  virtual void OnAvatarChanged() = 0;

 protected:
  ~ShopHost() = default;
};

// The tiles' pictures: each item drawn from its model once, then kept.
class ShopIconSource {
 public:
  // Draws the pictures not drawn yet (the first call does the work).
  virtual void BuildIcons() = 0;
  // The picture of an item, or null when there is none (yet).
  virtual RenderTexture* IconOf(std::string_view uid) = 0;

 protected:
  ~ShopIconSource() = default;
};

}  // namespace qm
