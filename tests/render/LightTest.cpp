// Point and directional lights and fog, seen in the drawn pixels.

#include "RenderTestSupport.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"

namespace qm::test {

namespace {

// The scene's sun and fog as a test leaves them: dark, so that point lights show.
class Lighting : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    saved = {RenderSettings::ambientLight, RenderSettings::lightIntensity, RenderSettings::fog};
    RenderSettings::ambientLight = {0.1f, 0.1f, 0.1f, 1};
    RenderSettings::lightIntensity = 0;
    RenderSettings::fog = false;
  }
  void TearDown() override {
    RenderSettings::ambientLight = saved.ambient;
    RenderSettings::lightIntensity = saved.intensity;
    RenderSettings::fog = saved.fog;
    RenderFixture::TearDown();
  }
  // A wide lit wall facing the camera, cut into small cells.
  void MakeWall() {
    SceneObject& o = scene->CreateObject("Wall");
    o.transform().SetPosition({0, 0, 10});
    auto mat = Material::Create("wall", Color::white());
    o.AddComponent<MeshRenderer>(MeshBuilder::TiledBox({12, 20, 1}, 0.5f), mat);
  }
  Light& MakeLight(Vector3 at, float range, Color c = Color::white(), float intensity = 1) {
    SceneObject& o = scene->CreateObject("Lamp");
    o.transform().SetPosition(at);
    Light& l = o.AddComponent<Light>();
    l.range = range;
    l.color = c;
    l.intensity = intensity;
    return l;
  }
  int Brightness(int x, int y) {
    Rgba p = Pixel(x, y);
    return p.r + p.g + p.b;
  }
  struct {
    Color ambient;
    float intensity;
    bool fog;
  } saved{};
};

}  // namespace

TEST_F(Lighting, APointLightBrightensTheFaceTowardItAndFadesWithDistance) {
  Camera& cam = MakeCamera();
  MakeWall();
  // Half a unit in front of the wall, left of centre.
  MakeLight({-2, 0, 9}, 3.0f);
  Capture();
  int lampX = static_cast<int>(cam.WorldToScreenPoint({-2, 0, 9.5f}).x);
  int atLamp = Brightness(lampX, H / 2);
  int nearLamp = Brightness(lampX + 12, H / 2);
  int farAway = Brightness(W - 4, H / 2);  // beyond the light's range
  EXPECT_GT(atLamp, nearLamp);
  EXPECT_GT(nearLamp, farAway);
  // Out of range: only the ambient term (0.1 of white).
  EXPECT_TRUE(Near(Pixel(W - 4, H / 2), {0.1f, 0.1f, 0.1f, 1}, 3));
}

TEST_F(Lighting, ALightBehindTheFaceOrDisabledAddsNothing) {
  MakeCamera();
  MakeWall();
  Light& behind = MakeLight({0, 0, 12}, 6.0f);  // past the wall's back face
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), {0.1f, 0.1f, 0.1f, 1}, 3));
  behind.transform().SetPosition({0, 0, 9});
  behind.SetEnabled(false);
  pixels.clear();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), {0.1f, 0.1f, 0.1f, 1}, 3));
  behind.SetEnabled(true);
  pixels.clear();
  EXPECT_GT(Brightness(W / 2, H / 2), 3 * 120);
}

TEST_F(Lighting, UnlitMaterialsIgnoreLightsAndTheLightsColourTints) {
  MakeCamera();
  MakeBox({0, 0, 10}, {20, 20, 1}, {0.5f, 0.5f, 0.5f, 1}, /*lit*/ false);
  MakeLight({0, 0, 9}, 6.0f, {1, 0, 0, 1});
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), {0.5f, 0.5f, 0.5f, 1}, 3));

  pixels.clear();
  scene->Find("Box")->SetActive(false);
  MakeWall();
  Rgba p = Pixel(W / 2, H / 2);
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.g, 40);
}

TEST_F(Lighting, ADirectionalLightReplacesTheSunWhileEnabled) {
  MakeCamera();
  MakeWall();
  SceneObject& o = scene->CreateObject("Sun");
  Light& sun = o.AddComponent<Light>();
  sun.type = Light::Type::Directional;
  sun.intensity = 0.8f;
  // Travelling along +z: straight onto the wall's front face.
  Capture();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), {0.9f, 0.9f, 0.9f, 1}, 4));
  // Turned away, the face gets the ambient term only.
  o.transform().SetRotation(Quaternion::Euler(0, 180, 0));
  pixels.clear();
  EXPECT_TRUE(Near(Pixel(W / 2, H / 2), {0.1f, 0.1f, 0.1f, 1}, 3));
}

TEST_F(Lighting, FogBlendsFarthestMostAndSparesCamerasWithoutIt) {
  Camera& cam = MakeCamera();
  MakeBox({-1, 0, 10}, {1, 1, 1}, {1, 0, 0, 1});
  MakeBox({3, 0, 60}, {30, 30, 1}, {1, 0, 0, 1});
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0, 0, 1, 1};
  RenderSettings::fogStart = 20;
  RenderSettings::fogEnd = 100;
  RenderSettings::fogMaximum = 1;
  Rgba nearBox = Pixel(W / 2 - 30, H / 2), farBox = Pixel(W - 10, H / 2);
  EXPECT_TRUE(Near(nearBox, {1, 0, 0, 1}, 3));
  // Half way through the fog: half red, half blue.
  EXPECT_TRUE(Near(farBox, {0.5f, 0, 0.5f, 1}, 8));
  cam.fog = false;
  pixels.clear();
  EXPECT_TRUE(Near(Pixel(W - 10, H / 2), {1, 0, 0, 1}, 3));
}

}  // namespace qm::test
