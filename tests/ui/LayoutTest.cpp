/*
 * Pins down how anchors, pivots, offsets, parent scale and canvas scale combine into rectangles in
 * screen pixels. The tests build rectangles under the fixture's canvas, whose scale is 0.5, so
 * expected values are worked out in canvas units and then halved. They also go the other way, from
 * a screen position back to an anchored one. The last tests cover a canvas with no scaler and a
 * canvas nested in another.
 */
#include "UiTestSupport.h"

namespace qm::test {

using Layout = UiFixture;

TEST_F(Layout, TheCanvasScalesTheReferenceToTheScreen) {
  CanvasScaler* s = canvas->GetComponent<CanvasScaler>();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);  // 540x960 against 1080x1920
  // A wider screen: width and height disagree, the match decides.
  EXPECT_FLOAT_EQ(s->ScaleFactorFor({1080, 960}), std::sqrt(0.5f));  // halfway in log space
  // The setting weighs the two axis ratios, here 1080/1080 = 1 and 960/1920 = 0.5. At 0 only the
  // width counts, at 1 only the height; the untouched value above gave their geometric mean, about
  // 0.707.
  s->matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(s->ScaleFactorFor({1080, 960}), 1.0f);
  s->matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(s->ScaleFactorFor({1080, 960}), 0.5f);
  // The canvas rectangle is the screen in canvas units.
  ::qm::Rect r = canvas->GetComponent<RectTransform>()->rect();
  EXPECT_FLOAT_EQ(r.width, 540 / 0.5f);
  EXPECT_FLOAT_EQ(r.height, 960 / 0.5f);
}

// Worked example, the top-right case: the anchor is canvas (1080, 1920), the offset puts the pivot
// at (1060, 1880), and the 100x60 size hangs down and left from there to (960, 1820). Halved, that
// is 480, 910, 50, 30. Where the anchors are apart, size is added to the span between them: 1080 -
// 80 = 1000 units, or 500 pixels.
TEST_F(Layout, AnchorsPivotPositionAndSizeGiveScreenRectangles) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    ::qm::Rect screen;  // pixels, origin bottom-left
  } cases[] = {
      {"bottom-left point", {0, 0}, {0, 0}, {0, 0}, {100, 200}, {300, 100}, {50, 100, 150, 50}},
      {"centre, pivot centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, {220, 430, 100, 100}},
      {"top-right, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-20, -40}, {100, 60}, {480, 910, 50, 30}},
      {"stretched with an inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -80}, {20, 20, 500, 920}},
      {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 300}, {0, 810, 540, 150}},
  };
  for (const Case& c : cases) {
    SceneObject& o = scene->CreateObject(c.what, &canvas->transform());
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.size;
    ::qm::Rect w = rt.worldRect();
    EXPECT_NEAR(w.x, c.screen.x, 1e-3f) << c.what;
    EXPECT_NEAR(w.y, c.screen.y, 1e-3f) << c.what;
    EXPECT_NEAR(w.width, c.screen.width, 1e-3f) << c.what;
    EXPECT_NEAR(w.height, c.screen.height, 1e-3f) << c.what;
  }
}

TEST_F(Layout, NestedScaledAndMovedRectangles) {
  RectTransform& panel = Rect("Panel", {100, 100}, {400, 400});
  panel.transform().SetLocalScale({2, 2, 1});  // grows about its pivot (bottom-left)
  RectTransform& child = Rect("Child", {50, 50}, {100, 100}, &panel.transform());
  ::qm::Rect w = child.worldRect();
  // The child's offset is doubled by the panel's scale, but the panel's own offset is not: 100 + 2
  // * 50 = 200 units, or 100 pixels. The width stays at 100 pixels because the doubling and the
  // canvas's halving cancel.
  EXPECT_NEAR(w.x, (100 + 2 * 50) * 0.5f, 1e-3f);
  EXPECT_NEAR(w.width, 100.0f, 1e-3f);
  EXPECT_TRUE(child.ContainsScreenPoint({w.x + 1, w.y + 1}));
  EXPECT_FALSE(child.ContainsScreenPoint({w.x - 1, w.y + 1}));

  // Moving the pivot to a screen point sets the anchored position to match.
  child.SetPosition({300, 300, 0});
  EXPECT_NEAR(child.position().x, 300, 1e-3f);
  // Undoes the chain step by step: 300 pixels are 600 units, less the panel's 100 is 500, and the
  // panel's scale of 2 leaves 250.
  EXPECT_NEAR(child.anchoredPosition.x, (300 / 0.5f - 100) / 2, 1e-3f);
  // So does moving its Transform directly.
  child.transform().SetPosition({200, 300, 0});
  // The left edge equals the position just set only because the child's pivot is its bottom-left
  // corner.
  EXPECT_NEAR(child.worldRect().x, 200, 1e-3f);
  EXPECT_NEAR(child.anchoredPosition.x, (200 / 0.5f - 100) / 2, 1e-3f);
}

TEST_F(Layout, ACanvasWithoutAScalerIsInScreenPixels) {
  // The aiming reticle's canvas: anchored position = screen point.
  SceneObject& c = scene->CreateObject("Pixels");
  c.AddComponent<RectTransform>();
  c.AddComponent<Canvas>();
  SceneObject& o = scene->CreateObject("Reticle", &c.transform());
  auto& rt = o.AddComponent<RectTransform>();
  rt.Place({0, 0}, {123, 456}, {40, 40});
  EXPECT_NEAR(rt.position().x, 123, 1e-4f);
  EXPECT_NEAR(rt.position().y, 456, 1e-4f);
}

}  // namespace qm::test

namespace qm::test {

TEST_F(Layout, ACanvasInsideAnotherIsAPlainRectangleDrawnOnce) {
  RectTransform& panel = Rect("Panel", {100, 100}, {400, 400});
  SceneObject& inner = scene->CreateObject("Inner Canvas", &panel.transform());
  auto& rt = inner.AddComponent<RectTransform>();
  rt.Stretch();
  inner.AddComponent<Canvas>();
  ::qm::Rect w = rt.worldRect();
  // The inner canvas adds no scale of its own: the panel's 100 units still come out as 50 pixels.
  EXPECT_NEAR(w.x, 50, 1e-3f);
  EXPECT_NEAR(w.width, 200, 1e-3f);
  SceneObject& leaf = scene->CreateObject("Leaf", &inner.transform());
  leaf.AddComponent<RectTransform>().Stretch();
  leaf.AddComponent<Button>();
  leaf.AddComponent<Image>().color = {1, 1, 1, 0.5f};
  EXPECT_EQ(ui->ButtonNames(), (std::vector<std::string>{"Leaf"}));
  // Half-transparent white on black, drawn once: mid grey, not lighter.
  std::vector<uint32_t> px;
  int w2, h2;
  ASSERT_TRUE(RenderSystem::Find(*scene)->Capture(px, w2, h2));
  // Captured rows run from the top, so the row 150 pixels above the bottom is h2 - 1 - 150; the
  // top byte is red. One pass of half-transparent white gives about 128, a second would give about
  // 191.
  int grey = static_cast<int>(px[static_cast<size_t>(h2 - 1 - 150) * static_cast<size_t>(w2) + 150] >> 24);
  EXPECT_NEAR(grey, 128, 4);
}

}  // namespace qm::test
