/*
 * Checks how text becomes pixels, when it is redrawn and what a missing font reports, without a
 * scene. The tests call Update and judge its result by size, pixels, version, rebuild count and
 * error. The font paths are shared by the whole process, so the test that changes them puts them
 * back.
 */
#include <gtest/gtest.h>

#include "platform/core/EngineLog.h"
#include "platform/render/TextRaster.h"

namespace qm::test {

TEST(TextRasterTest, RebuildsOnlyWhenSomethingChanges) {
  TextRaster t;
  EXPECT_TRUE(t.Update("123m", 48, true, 0, TextAlignment::MiddleCenter));
  EXPECT_GT(t.width(), 40);
  EXPECT_GT(t.height(), 40);
  uint64_t v = t.version();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(t.Update("123m", 48, true, 0, TextAlignment::MiddleCenter));
  EXPECT_EQ(t.version(), v);
  EXPECT_EQ(t.rebuildCount(), 1u);
  EXPECT_TRUE(t.Update("124m", 48, true, 0, TextAlignment::MiddleCenter));
  EXPECT_TRUE(t.Update("124m", 60, true, 0, TextAlignment::MiddleCenter));
  // The first text, the new text and the new size; the five repeats add nothing.
  EXPECT_EQ(t.rebuildCount(), 3u);
  // Glyphs are white with coverage in alpha.
  bool inked = false;
  // One fully opaque white pixel is enough, as glyph edges may have partial alpha.
  for (uint32_t p : t.pixels()) inked = inked || ((p & 255) == 255 && (p >> 8) == 0xFFFFFFu);
  EXPECT_TRUE(inked);
  EXPECT_TRUE(t.Update("", 60, true, 0, TextAlignment::MiddleCenter));
  EXPECT_EQ(t.width(), 0);
}

TEST(TextRasterTest, WrapsAtTheGivenWidth) {
  TextRaster one, wrapped;
  one.Update("FREE CHEST IN 00:00:00", 40, false, 0, TextAlignment::UpperLeft);
  // Half the unwrapped width, measured just above, cannot hold the line, so it has to break.
  wrapped.Update("FREE CHEST IN 00:00:00", 40, false, one.width() / 2, TextAlignment::UpperLeft);
  EXPECT_LE(wrapped.width(), one.width() / 2);
  EXPECT_GT(wrapped.height(), one.height());
}

TEST(TextRasterTest, AMissingFontIsAClearError) {
  std::string regular = Fonts::regularPath(), bold = Fonts::boldPath();
  Fonts::SetPaths("/nonexistent/Font.ttf", bold);
  std::string error;
  EXPECT_FALSE(Fonts::Check(error));
  EXPECT_NE(error.find("/nonexistent/Font.ttf"), std::string::npos) << error;
  EXPECT_NE(error.find("QM_FONT"), std::string::npos) << error;
  TextRaster t;
  t.Update("x", 20, false, 0, TextAlignment::MiddleCenter);
  EXPECT_EQ(t.width(), 0);
  EXPECT_NE(t.error().find("/nonexistent/Font.ttf"), std::string::npos);
  // The checks above are EXPECTs, so a failed one still lets the run get here and restore the
  // paths.
  Fonts::SetPaths(regular, bold);
  EXPECT_TRUE(Fonts::Check(error)) << error;
}

}  // namespace qm::test
