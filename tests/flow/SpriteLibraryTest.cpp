// The screens' painted pictures come from worker threads: each name gets its
// own picture, painted in full, the same as painting it on this thread.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/scenes/UiLayout.h"
#include "platform/ui/Sprite.h"

namespace qm {
namespace {

TEST(SpriteLibraryTest, PicturesPaintedAheadMatchPicturesPaintedHere) {
  SpriteLibrary library;
  const std::pair<const char*, std::shared_ptr<Sprite>> plain[] = {
      {"rounded", Sprite::RoundedRect("rounded", 28)},
      {"pill", Sprite::RoundedRect("pill", 31)},
      {"circle", Sprite::Circle("circle")},
      {"ring", Sprite::Ring("ring", 12)},
      {"solid", Sprite::Solid("solid")},
  };
  for (const auto& [name, expected] : plain) {
    SCOPED_TRACE(name);
    std::shared_ptr<Sprite> got = library.Get(name);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, name);
    EXPECT_EQ(got->width(), expected->width());
    EXPECT_EQ(got->pixels(), expected->pixels());
    EXPECT_EQ(got->borderLeft, expected->borderLeft);
    EXPECT_EQ(got->plainCentre, expected->plainCentre);
    EXPECT_EQ(library.Get(name), got) << "asked twice, painted once";
  }

  // Every icon is its own, has ink on it, and comes out the same from a second library.
  SpriteLibrary again;
  std::set<uint64_t> ids;
  for (const char* name : {"diamond", "gear", "bag", "trophy", "flag", "play", "video", "back", "check", "lock",
                           "chest", "bell", "heart", "star", "person", "pack"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(library.Has(name));
    std::shared_ptr<Sprite> got = library.Get(name);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, name);
    EXPECT_TRUE(ids.insert(got->textureId()).second);
    size_t inked = 0;
    for (uint32_t p : got->pixels()) inked += (p & 0xFFu) != 0;
    EXPECT_GT(inked, got->pixels().size() / 50);
    EXPECT_EQ(again.Get(name)->pixels(), got->pixels());
  }
  EXPECT_FALSE(library.Has("no such picture"));
  EXPECT_EQ(library.Get("no such picture"), nullptr);
}

// Dropped while its workers still paint: the drop waits for them, and a
// picture taken before it is whole and stays the holder's.
TEST(SpriteLibraryTest, ALibraryDroppedWhilePaintingLeavesItsPicturesWhole) {
  SpriteLibrary reference;
  const std::vector<uint32_t> lock = reference.Get("lock")->pixels();
  for (int i = 0; i < 20; ++i) {
    std::shared_ptr<Sprite> kept;
    {
      SpriteLibrary library;
      if (i % 2) kept = library.Get("lock");
    }
    if (kept) {
      EXPECT_EQ(kept->pixels(), lock) << "drop " << i;
    }
  }
}

}  // namespace
}  // namespace qm
