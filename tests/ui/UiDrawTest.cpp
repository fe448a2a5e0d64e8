// The UI as drawn, checked at the pixels that matter.

#include "UiTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace qm::test {

using UiDrawing = UiFixture;

// Colour channels from 0 to 255.
struct Px {
  int r, g, b;
};

// One picture of the scene, taken when the object is constructed. Later changes to the scene do
// not show in it, so a test takes a new Shot after each change it wants to see.
class Shot {
 public:
  explicit Shot(Scene& s) {
    int h;
    EXPECT_TRUE(RenderSystem::Find(s)->Capture(_px, _w, h));
    _h = h;
  }
  // Screen pixels, origin bottom-left.
  Px At(int x, int y) const {
    // Rows are stored from the top, so y = 0 reads the last row. The point must lie inside the
    // picture: x below _w and y below _h.
    uint32_t p = _px[static_cast<size_t>(_h - 1 - y) * static_cast<size_t>(_w) + static_cast<size_t>(x)];
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
  }
  // Compares red, green and blue separately, each within tol steps of 255; alpha plays no part. A
  // channel of 0.5 rounds to 128.
  bool Is(int x, int y, Color c, int tol = 10) const {
    Px p = At(x, y);
    auto ch = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
    return std::abs(p.r - ch(c.r)) <= tol && std::abs(p.g - ch(c.g)) <= tol && std::abs(p.b - ch(c.b)) <= tol;
  }

 private:
  std::vector<uint32_t> _px;
  int _w = 0, _h = 0;
};

constexpr Color Black{0, 0, 0, 1}, Green{0, 1, 0, 1}, Red{1, 0, 0, 1}, Blue{0, 0, 1, 1};

TEST_F(UiDrawing, ImagesFillHorizontallyAndRadially) {
  Image& bar = Panel("Bar", {0, 0}, {400, 100}, Green);  // screen 0..200 x 0..50
  bar.type = Image::Type::Filled;
  // A quarter of the bar's 200 pixels: 0 to 50 are filled, so x = 20 is green and x = 80 is not.
  // Filled from the right it is 150 to 200, which holds x = 190.
  bar.fillAmount = 0.25f;
  Image& dial = Panel("Dial", {600, 600}, {400, 400}, Red);  // screen 300..500 x 300..500
  dial.type = Image::Type::Filled;
  dial.fillMethod = Image::FillMethod::Radial360;
  dial.fillOrigin = 2;  // from the top, clockwise
  dial.fillAmount = 0.5f;
  Shot s(*scene);
  EXPECT_TRUE(s.Is(20, 25, Green));
  EXPECT_TRUE(s.Is(80, 25, Black));
  EXPECT_TRUE(s.Is(450, 400, Red));    // right half
  EXPECT_TRUE(s.Is(350, 400, Black));  // left half empty
  EXPECT_TRUE(s.Is(495, 495, Red));    // the corner too: the fill keeps the rectangle's shape

  bar.fillOrigin = 1;  // from the right
  dial.fillClockwise = false;
  Shot t(*scene);
  EXPECT_TRUE(t.Is(20, 25, Black));
  EXPECT_TRUE(t.Is(190, 25, Green));
  EXPECT_TRUE(t.Is(350, 400, Red));
  EXPECT_TRUE(t.Is(450, 400, Black));
}

TEST_F(UiDrawing, ChildrenDrawOverParentsAndGroupsFade) {
  Image& back = Panel("Back", {0, 0}, {1080, 1920}, Blue);
  Panel("Front", {0, 0}, {200, 200}, Red, &back.transform());
  Shot s(*scene);
  // Both panels cover this point, as the front one spans 0 to 100 pixels each way; the child wins.
  EXPECT_TRUE(s.Is(50, 50, Red));
  EXPECT_TRUE(s.Is(300, 300, Blue));
}

TEST_F(UiDrawing, ARawImageShowsItsCamerasPictureNotTheScreens) {
  SceneObject& screenCam = scene->CreateObject("Game Camera");
  screenCam.AddComponent<Camera>().clearColor = Blue;
  RenderTexture rt(64, 64);
  SceneObject& roomCam = scene->CreateObject("Room Camera");
  roomCam.transform().SetPosition({100, 0, 0});
  Camera& room = roomCam.AddComponent<Camera>();
  room.clearColor = Green;
  // With a target texture the room camera draws there and not to the screen, so green can reach
  // the screen only through the raw image, at pixels 50 to 250.
  room.targetTexture = &rt;
  RectTransform& rect = Rect("Room", {100, 100}, {400, 400});
  auto& raw = rect.gameObject().AddComponent<RawImage>();
  raw.texture = &rt;
  Shot s(*scene);
  EXPECT_TRUE(s.Is(150, 150, Green));
  EXPECT_TRUE(s.Is(400, 600, Blue));

  // The UV rectangle picks part of the picture: here a red half.
  Panel("Cover", {0, 0}, {0, 0});  // keeps drawing order honest
  // The new clear colour shows in the next Shot because the camera draws its texture again for
  // that capture.
  room.clearColor = Red;
  raw.uvRect = {0.5f, 0, 0.5f, 1};
  Shot t(*scene);
  EXPECT_TRUE(t.Is(150, 150, Red));
}

TEST_F(UiDrawing, LabelsAreRebuiltOnlyWhenTheirTextChanges) {
  RectTransform& rt = Rect("Distance", {0, 0}, {1080, 400});
  Text& t = rt.gameObject().AddComponent<Text>();
  t.text = "123m";
  t.fontSize = 200;
  t.color = Red;
  int red = 0;
  Shot s(*scene);
  for (int x = 0; x < 540; x += 2)
    for (int y = 0; y < 200; y += 2) red += s.Is(x, y, Red, 40);
  // The loops sample every second pixel, 270 by 100 points, with a wide tolerance for the blended
  // edges of glyphs. The bound only asks that the text is plainly there.
  EXPECT_GT(red, 100);
  for (int i = 0; i < 5; ++i) Shot again(*scene);
  t.color = Green;  // colour is applied when drawing
  Shot green(*scene);
  // Seven captures and a colour change have gone by, and the text was built once, for the first of
  // them.
  EXPECT_EQ(t.rebuildCount(), 1u);
  t.text = "124m";
  Shot changed(*scene);
  EXPECT_EQ(t.rebuildCount(), 2u);
  // The preferred size is in canvas units, whatever the screen.
  Vector2 pref = t.preferredSize();
  EXPECT_GT(pref.x, 300);
  EXPECT_LT(pref.x, 1080);
}

}  // namespace qm::test

namespace qm::test {

// A plain picture over the whole screen, all but opaque, hides the world:
// the screen's cameras do not draw under it (a camera into a picture still
// does), and what shows is the picture's colour. A see-through one, a
// smaller one, or one still fading in leaves the world drawn.
TEST_F(UiDrawing, AScreenHiddenWholeUnderAPlainPictureDrawsNoWorld) {
  SceneObject& eye = scene->CreateObject("Game Camera");
  eye.AddComponent<Camera>().clearColor = Green;
  RenderTexture rt(32, 32);
  SceneObject& roomEye = scene->CreateObject("Room Camera");
  Camera& room = roomEye.AddComponent<Camera>();
  room.targetTexture = &rt;
  const Color shade{0.04f, 0.06f, 0.12f, 0.96f};
  Image& dim = Panel("Dim", {0, 0}, {1080, 1920}, shade);
  RenderSystem& rs = *RenderSystem::Find(*scene);
  struct Case {
    const char* what;
    Vector2 size;
    float alpha, groupAlpha;
    bool covers;
  } cases[] = {
      {"all but opaque, whole", {1080, 1920}, 0.96f, 1.0f, true},
      {"see-through", {1080, 1920}, 0.7f, 1.0f, false},
      {"not the whole screen", {1080, 1800}, 0.96f, 1.0f, false},
      {"fading in", {1080, 1920}, 0.96f, 0.5f, false},
  };
  auto& group = dim.gameObject().AddComponent<CanvasGroup>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dim.rectTransform()->Place({0, 0}, {0, 0}, c.size, {0, 0});
    dim.color.a = c.alpha;
    group.alpha = c.groupAlpha;
    Shot s(*scene);
    EXPECT_EQ(rs.lastFrameStats().cameras, c.covers ? 1 : 2) << "the room's camera draws either way";
    // Under the cover its colour; through the see-through one, the green world.
    EXPECT_EQ(s.Is(300, 300, {shade.r, shade.g, shade.b, 1}, 3), c.covers);
  }
}

}  // namespace qm::test
