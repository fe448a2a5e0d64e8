// The window's kept place, read strictly and fitted into the display's usable
// area: what a damaged window.txt or another display layout must not do.

#include <gtest/gtest.h>

#include "platform/app/WindowPlace.h"

namespace qm {
namespace {

TEST(WindowPlace, OnlyFourPlainWholeNumbersInRangeAreAPlace) {
  struct Case {
    const char* text;
    const char* why;  // part of the reason, or null for a place
  };
  const Case cases[] = {
      {"100 50 400 700\n", nullptr},
      {"-200 -10 540 960", nullptr},
      {"", "not four numbers"},
      {"1 2 3", "not four numbers"},
      {"1 2 3 4 5", "not four numbers"},
      {"2147483600 0 1000 1000", "the place is not"},
      {"0 0 99999999999999999999 10", "the size is not"},
      {"0 0 0 10", "the size is not"},
      {"0 0 -5 10", "the size is not"},
      {"0x10 0 10 10", "the place is not"},
      {"1.5 0 10 10", "the place is not"},
      {"+1 0 10 10", "the place is not"},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto p = WindowPlace::Parse(c.text, why);
    EXPECT_EQ(p.has_value(), c.why == nullptr) << c.text;
    if (c.why) {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    }
  }
}

TEST(WindowPlace, APlaceIsFittedIntoTheUsableAreaOfItsDisplay) {
  // A 1280x720 display with a 32-pixel panel at the top; then a second one to its right.
  const std::vector<WindowPlace> one{{0, 32, 1280, 688}};
  const std::vector<WindowPlace> displays{{0, 32, 1280, 688}, {1280, 0, 1920, 1080}};
  struct Case {
    const std::vector<WindowPlace>* on;
    WindowPlace kept, opened;
  };
  const Case cases[] = {
      {&one, {100, 50, 400, 700}, {100, 32, 393, 688}},           // too tall: shrunk in its shape, below the panel
      {&one, {1000, 600, 540, 960}, {893, 32, 387, 688}},         // hanging off the right and the bottom
      {&one, {10, 10, 16384, 16384}, {10, 32, 688, 688}},         // as large as the display allows
      {&one, {200, 100, 300, 500}, {200, 100, 300, 500}},         // inside: untouched
      {&displays, {1500, 100, 540, 960}, {1500, 100, 540, 960}},  // on the second display, as it was
      {&displays, {1200, 100, 540, 960}, {1280, 100, 540, 960}},  // mostly on the second one: moved onto it
  };
  for (const Case& c : cases) {
    const auto fit = WindowPlace::FitInto(c.kept, *c.on);
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(fit->x, c.opened.x) << c.kept.x << " " << c.kept.y;
    EXPECT_EQ(fit->y, c.opened.y) << c.kept.x << " " << c.kept.y;
    EXPECT_EQ(fit->w, c.opened.w) << c.kept.x << " " << c.kept.y;
    EXPECT_EQ(fit->h, c.opened.h) << c.kept.x << " " << c.kept.y;
  }
  EXPECT_FALSE(WindowPlace::FitInto({5000, 4000, 400, 700}, displays)) << "on no display";
  EXPECT_FALSE(WindowPlace::FitInto({0, 0, 400, 700}, {})) << "no display at all";
}

}  // namespace
}  // namespace qm
