// Pictures drawn offscreen, checked at the pixels that matter.

#include "RenderTestSupport.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace qm::test {

using Drawing = RenderFixture;

// Draws small scenes offscreen and checks single pixels, mostly the centre one, against these flat
// colours. A test places a camera and some meshes and reads Pixel; once it changes the scene after
// a picture was taken, it calls Capture to draw again before the next read. Pixel rows count from
// the top. Many materials are made unlit so that a pixel shows the material's own colour.
constexpr Color Red{1, 0, 0, 1}, Blue{0, 0, 1, 1}, Green{0, 1, 0, 1}, Grey{0.2f, 0.2f, 0.2f, 1};

TEST_F(Drawing, ClearsToTheCameraColourAndDrawsAMesh) {
  MakeCamera(Grey);
  MakeBox({0, 0, 10}, {2, 2, 2}, Red);
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Red));
  EXPECT_TRUE(Near(Pixel(2, 2), Grey));
  EXPECT_GT(rs->lastFrameStats().triangles, 0);
}

// The blue box's front face is at depth 7.5 and the red one's at 11.5. Drawing simply in the order
// added would leave red on top, so blue in the middle shows that depth decides.
TEST_F(Drawing, NearerTrianglesCoverFartherOnesWhateverTheOrderAdded) {
  MakeCamera(Grey);
  MakeBox({0, 0, 8}, {1, 1, 1}, Blue);  // nearer, added first
  MakeBox({0, 0, 12}, {4, 4, 1}, Red);  // farther, added last
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Blue));
  // Beside the small box the big one shows.
  EXPECT_TRUE(Near(Pixel(W / 2 + 40, H / 2), Red));
}

TEST_F(Drawing, SortingOrderDrawsOverDepth) {
  MakeCamera(Grey);
  MakeBox({0, 0, 8}, {1, 1, 1}, Blue);
  MeshRenderer& far = MakeBox({0, 0, 12}, {4, 4, 1}, Red);
  // The blue box keeps its default order, so a higher order wins although the red box lies 4 units
  // farther away.
  far.sortingOrder = 1;
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Red));
}

TEST_F(Drawing, BackFacesAreCulledUnlessDoubleSided) {
  MakeCamera(Grey);
  SceneObject& o = scene->CreateObject("Quad");
  o.transform().SetPosition({0, 0, 5});
  o.transform().SetRotation(Quaternion::Euler(0, 180, 0));  // facing away
  auto mat = Material::Create("q", Green);
  mat->lit = false;
  o.AddComponent<MeshRenderer>(MeshBuilder::Quad({2, 2}), mat);
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Grey));
  // The renderer holds the same material object, so the change takes effect without setting it
  // again; only a new picture is needed.
  mat->doubleSided = true;
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Green));
}

TEST_F(Drawing, MirroredScaleKeepsFacesFacingOut) {
  // A rope stretched to a negative length is mirrored, not inside out.
  MakeCamera(Grey);
  MeshRenderer& box = MakeBox({0, 0, 10}, {2, 2, 2}, Red);
  // A negative scale on one axis reverses the winding of each triangle, which culling would take
  // for facing away unless the renderer allows for the mirroring.
  box.transform().SetLocalScale({1, 1, -1});
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Red));
}

TEST_F(Drawing, GeometryCrossingTheNearPlaneIsClippedNotDropped) {
  // A floor running from behind the camera far ahead still shows below the horizon.
  Camera& cam = MakeCamera(Grey);
  cam.nearClipPlane = 0.3f;
  SceneObject& o = scene->CreateObject("Floor");
  o.transform().SetPosition({0, -1, 0});
  o.transform().SetRotation(Quaternion::Euler(90, 0, 0));  // lying flat, facing up
  auto mat = Material::Create("floor", Green);
  mat->lit = false;
  // The quad is 200 long and centred under the camera, so it runs from z = -100 to 100 and its
  // triangles have corners behind the near plane. Dropping such triangles whole would lose the
  // floor.
  o.AddComponent<MeshRenderer>(MeshBuilder::Quad({10, 200}), mat);
  EXPECT_TRUE(Near(Pixel(W / 2, H - 3), Green));  // right under the camera
  EXPECT_TRUE(Near(Pixel(W / 2, 3), Grey));       // sky above
}

TEST_F(Drawing, PropertyOverridesAndOwnCopiesLeaveSharedMaterialsAlone) {
  MakeCamera(Grey);
  MeshRenderer& left = MakeBox({-1.2f, 0, 10}, {2, 2, 2}, Red);
  MeshRenderer& right = MakeBox({1.2f, 0, 10}, {2, 2, 2}, Red);
  // Both boxes now use one material object, so a colour that leaked into it would show on the left
  // box.
  right.SetSharedMaterial(left.sharedMaterialPtr());
  // The override belongs to this renderer and wins over the material's colour without changing it.
  right.SetPropertyColor(Material::BaseColor, Blue);
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2 - 30, H / 2), Red));
  EXPECT_TRUE(Near(Pixel(W / 2 + 30, H / 2), Blue));
  EXPECT_EQ(left.sharedMaterial()->color, Red);

  right.ClearProperties();
  // Asking for material() gives the renderer a private copy, so writing to it cannot reach the
  // left box. sharedMaterial() then returns that copy, which is why the two pointers differ below.
  right.material().color = Green;  // its own copy from now on
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2 - 30, H / 2), Red));
  EXPECT_TRUE(Near(Pixel(W / 2 + 30, H / 2), Green));
  EXPECT_NE(right.sharedMaterial(), left.sharedMaterial());
  EXPECT_EQ(left.sharedMaterial()->color, Red);
  // The copy is made once.
  Material* own = &right.material();
  // Later calls return the same copy, so earlier edits are kept.
  EXPECT_EQ(&right.material(), own);
}

TEST_F(Drawing, DisabledRenderersInactiveObjectsAndMaskedLayersAreNotDrawn) {
  Camera& cam = MakeCamera(Grey);
  MeshRenderer& box = MakeBox({0, 0, 10}, {2, 2, 2}, Red);
  // Each way of hiding the box is undone before the next one is tried, so each grey pixel has a
  // single cause. The red one at the end shows that the box does come back.
  box.SetEnabled(false);
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Grey));
  box.SetEnabled(true);
  box.gameObject().SetActive(false);
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Grey));
  box.gameObject().SetActive(true);
  box.gameObject().layer = 5;
  // The layer number is a bit position in the mask: layer 5 is bit 5, and clearing it hides only
  // that layer from this camera.
  cam.cullingMask = ~(1u << 5);
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Grey));
  cam.cullingMask = ~0u;
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Red));
}

TEST_F(Drawing, ACameraIntoARenderTextureLeavesTheScreenAlone) {
  MakeCamera(Grey);
  RenderTexture rt(64, 64);
  SceneObject& o = scene->CreateObject("RoomCam");
  Camera& room = o.AddComponent<Camera>();
  // The second camera has nothing in view, so its whole target should be its clear colour.
  room.clearColor = Blue;
  room.targetTexture = &rt;
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Grey));
  EXPECT_EQ(rt.lastDrawnFrame(), scene->time().frameCount());
  // Its picture is there to be read.
  std::vector<uint32_t> px;
  int w, h;
  // ReadPixels reads whichever target is set, so the texture is selected first and the screen,
  // given as null, is put back afterwards.
  rs->device()->SetTarget(&rt);
  ASSERT_TRUE(rs->device()->ReadPixels(px, w, h));
  rs->device()->SetTarget(nullptr);
  EXPECT_EQ(w, 64);
  // Pixels are stored row by row, so 32 * 64 + 32 is column 32 of row 32 in the 64 wide picture.
  EXPECT_TRUE(Near(Unpack(px[32 * 64 + 32]), Blue));
}

TEST_F(Drawing, BlendShapesMoveWhatIsDrawn) {
  MakeCamera(Grey);
  auto mesh = MeshBuilder::Quad({1, 1});
  // One offset per vertex, all equal, so the shape moves the quad without bending it.
  std::vector<Vector3> left(mesh->vertices.size(), Vector3{-0.8f, 0, 0});
  mesh->AddBlendShape("Left", left);
  SceneObject& o = scene->CreateObject("Skin");
  o.transform().SetPosition({0, 0, 5});
  auto mat = Material::Create("s", Red);
  mat->lit = false;
  auto& skin = o.AddComponent<SkinnedMeshRenderer>(mesh, mat);
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Red));
  // Weight 100 applies the shape in full. The quad then spans x from -1.3 to -0.3 and no longer
  // covers the centre.
  skin.SetBlendShapeWeight(0, 100);
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Grey));
  // 0.8 units left at distance 5: x = (-0.8 / (5 tan 30 * aspect) / 2 + 1/2) W
  int x =
      static_cast<int>(std::lround((-0.8f / (5 * std::tan(30 * Mathf::Deg2Rad) * (float(W) / H)) * 0.5f + 0.5f) * W));
  EXPECT_TRUE(Near(Pixel(x, H / 2), Red));
}

TEST_F(Drawing, DebugLinesShowForOneFrame) {
  MakeCamera(Grey);
  DebugDraw::Line({-10, 0, 10}, {10, 0, 10}, Green, 4);
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Green));
  scene->Frame(1.0 / 60);  // a new frame starts without them
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), Grey));
}

}  // namespace qm::test

namespace qm::test {

TEST_F(Drawing, AGradientClearEasesFromTheTopColourIntoTheBottomOne) {
  Camera& cam = MakeCamera(Blue);
  cam.clearFlags = Camera::ClearFlags::Gradient;
  cam.clearColorTop = Red;
  // The blend takes up the top half of the picture. A quarter of the way down is its midpoint, so
  // red and blue are both near 128 there, and three quarters down is pure bottom colour.
  cam.gradientShare = 0.5f;
  Rgba top = Pixel(W / 2, 0), middle = Pixel(W / 2, H / 4), below = Pixel(W / 2, H * 3 / 4);
  EXPECT_GT(top.r, 240);
  EXPECT_LT(top.b, 15);
  EXPECT_NEAR(middle.r, 128, 12);
  EXPECT_NEAR(middle.b, 128, 12);
  EXPECT_TRUE(Near(below, Blue, 2));
}

TEST(PixelCentres, ATriangleIsLeftOutOnlyWhenItsBoxHoldsNoPixelCentre) {
  struct Case {
    const char* name;
    float ax, ay, bx, by, cx, cy;
    bool empty;
  };
  // Pixel centres lie at halves. A box from 10.6 to 11.3 falls between 10.5 and 11.5 and holds
  // none, while 10.4 to 10.7 holds 10.5. A box edge exactly on a centre counts as holding it, and
  // so does one only 0.005 past it, so a small rounding of the vertices cannot make a visible
  // sliver vanish.
  const Case cases[] = {
      {"a speck between four centres", 10.6f, 10.6f, 11.3f, 10.6f, 10.6f, 11.3f, true},
      {"a speck around one centre", 10.4f, 10.4f, 10.7f, 10.4f, 10.4f, 10.7f, false},
      {"a long sliver between two rows", 0, 20.55f, 300, 20.6f, 0, 21.4f, true},
      {"a long sliver over a row of centres", 0, 20.45f, 300, 20.6f, 0, 20.7f, false},
      {"a column sliver between two columns", 5.55f, 0, 5.6f, 200, 6.4f, 0, true},
      {"a sliver ending on a centre", 0, 7.5f, 300, 7.8f, 0, 7.9f, false},
      {"a sliver a driver's snap off a centre", 0, 7.505f, 300, 7.8f, 0, 7.9f, false},
      {"a big triangle", 0, 0, 100, 0, 0, 100, false},
  };
  for (const Case& c : cases) {
    const RenderVertex a{c.ax, c.ay, 255, 255, 255, 255, 0, 0}, b{c.bx, c.by, 255, 255, 255, 255, 0, 0},
        d{c.cx, c.cy, 255, 255, 255, 255, 0, 0};
    EXPECT_EQ(RenderDevice::CoversNoPixelCentre(a, b, d), c.empty) << c.name;
    // The same triangle starting from another vertex must give the same answer.
    EXPECT_EQ(RenderDevice::CoversNoPixelCentre(d, a, b), c.empty) << c.name << ", turned";
  }
}

}  // namespace qm::test
