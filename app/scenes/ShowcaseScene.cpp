// Every kind of thing the platform draws, on one screen: boxes turning in
// perspective, shapes, a bending rope, world text, a particle burst, a second
// camera's picture on a raw image, labels, a filled bar and a radial fill, a
// button that changes a label, three swipeable pages, a catcher beneath all,
// and a music loop.

#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Scenes.h"
#include "platform/app/Engine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/PagedScroll.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qm {

namespace {

// Bit number of the layer that splits the scene between the two cameras: the main camera's mask
// clears bit 5 and the room camera's mask is 1 << 5 = 32. Anything added to the room needs this
// layer set on it, or the main camera draws it and the room camera does not.
constexpr int RoomLayer = 5;
constexpr Color Sky{0.10f, 0.14f, 0.24f, 1};
constexpr Color RoomBackdrop{0.55f, 0.35f, 0.75f, 1};

// Turns its object at a steady rate whatever the frame rate: degrees per second times the frame's
// seconds. A rate of 45 at 60 frames a second adds 0.75 degrees a frame.
class Spinner : public Component {
 public:
  Vector3 degreesPerSecond;
  void Update() override {
    Vector3 d = degreesPerSecond * scene().time().deltaTime();
    // The step is multiplied on the right, so it turns about the object's own axes as they stand
    // now; on the left it would turn about the parent's axes.
    transform().SetLocalRotation(transform().localRotation() * Quaternion::Euler(d));
  }
};

// Coils and uncoils the rope, straightens and leans it.
class RopeWaver : public Component {
 public:
  // Must be set before the first Update, which uses it unchecked; BuildBendingRope sets it as soon
  // as the component is added.
  SkinnedMeshRenderer* rope = nullptr;
  void Update() override {
    float t = scene().time().time();
    // 50 + 50 * sin runs from 0 to 100, the whole range of a weight. The names must match the
    // shapes BuildBendingRope adds. With rates of 1.3 and 0.7 the swings take about 4.8 and 9
    // seconds, so the two shapes keep mixing differently.
    rope->SetBlendShapeWeight("Coil", 50.0f + 50.0f * std::sin(t * 1.3f));
    rope->SetBlendShapeWeight("Stretch", 50.0f + 50.0f * std::cos(t * 0.7f));
  }
};

// Replays the burst every so often.
class Bursts : public Component {
 public:
  ParticleSystem* fx = nullptr;
  float every = 1.5f;
  // The loop runs as a routine, so the first burst comes at the start and the next ones `every`
  // seconds apart.
  void Start() override { StartRoutine(Loop()); }
  Routine Loop() {
    // The loop has no exit of its own; the co_await hands control back each round, and without it
    // the first frame would not end.
    for (;;) {
      fx->Play();
      co_await WaitSeconds{every};
    }
  }
};

// Counts the presses that reach the catcher, which means those no element above it has taken. It
// writes the label on each press, so the label must be set before input arrives.
class PressCounter : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  Text* label = nullptr;
  // Also read by the summary at the end of BuildShowcaseScene, which holds a reference to this
  // component.
  int presses = 0;
  bool down = false;
  void OnPointerDown(PointerEventData&) override {
    ++presses;
    down = true;
    label->text = "Catcher presses: " + std::to_string(presses);
  }
  void OnPointerUp(PointerEventData&) override { down = false; }
};

// Drives a fill from the clock alone: time * 0.25 wrapped at 1 makes a full sweep every 4 seconds.
// At 5 seconds the value is 1.25, which wraps to 0.25.
class RadialSweep : public Component {
 public:
  Image* image = nullptr;
  void Update() override { image->fillAmount = Mathf::Repeat(scene().time().time() * 0.25f, 1.0f); }
};

std::shared_ptr<Material> Lit(const char* name, Color c) { return Material::Create(name, c); }

// Makes one drawn object and returns it so that the caller can chain a spinner, a scale or a
// layer. The position is local: with a parent it counts from the parent, without one it is the
// place in the world.
SceneObject& Shape(Scene& scene, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                   Vector3 pos, Transform* parent = nullptr) {
  SceneObject& o = scene.CreateObject(name, parent);
  o.transform().SetLocalPosition(pos);
  o.AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  return o;
}

// Gives each interface object its RectTransform before any graphic is added, and leaves it
// unplaced: the caller has to call Place or Stretch on the result.
RectTransform& Ui(Scene& scene, const char* name, Transform& parent) {
  SceneObject& o = scene.CreateObject(name, &parent);
  return o.AddComponent<RectTransform>();
}

// Sets the words, size and colour only; the caller places the label through its rectTransform.
Text& Label(Scene& scene, const char* name, Transform& parent, std::string text, float size, Color color) {
  RectTransform& rt = Ui(scene, name, parent);
  Text& t = rt.gameObject().AddComponent<Text>();
  t.text = std::move(text);
  t.fontSize = size;
  t.color = color;
  return t;
}

// Owns what the scene's components merely point at. The room camera and the raw image hold plain
// pointers to the texture, so this must outlive their use of it; the summary's closure keeps it
// alive.
struct Showcase {
  std::unique_ptr<RenderTexture> roomTexture;
};

// The world: a camera and turning shapes of every kind the mesh builder makes.
void BuildWorld(Scene& scene) {
  SceneObject& camObj = scene.CreateObject("Main Camera");
  camObj.tag = "MainCamera";
  camObj.transform().SetPosition({0, 0, -10});
  Camera& cam = camObj.AddComponent<Camera>();
  cam.fieldOfView = 60;
  cam.clearColor = Sky;
  // Every layer but the room's: the complement of the mask the room camera uses.
  cam.cullingMask = ~(1u << RoomLayer);

  SceneObject& hero =
      Shape(scene, "Hero Box", MeshBuilder::Box({2.0f, 2.0f, 2.0f}), Lit("Red", {0.92f, 0.22f, 0.2f}), {0, 1.9f, 0});
  hero.AddComponent<Spinner>().degreesPerSecond = {20, 45, 0};
  SceneObject& left =
      Shape(scene, "Left Box", MeshBuilder::Box({1, 1, 1}), Lit("Yellow", {0.98f, 0.8f, 0.2f}), {-2.3f, 3.0f, 0});
  left.AddComponent<Spinner>().degreesPerSecond = {60, 0, 30};
  SceneObject& right =
      Shape(scene, "Right Box", MeshBuilder::Box({1, 1, 1}), Lit("Cyan", {0.2f, 0.85f, 0.9f}), {2.3f, 3.0f, 0});
  right.AddComponent<Spinner>().degreesPerSecond = {0, -50, 70};

  Shape(scene, "Capsule", MeshBuilder::Capsule(1.6f, 0.4f, 16), Lit("Blue", {0.3f, 0.45f, 0.95f}), {-2.4f, 0.7f, 0})
      .AddComponent<Spinner>()
      .degreesPerSecond = {0, 40, 0};
  Shape(scene, "Cylinder", MeshBuilder::Cylinder(1.2f, 0.45f, 16), Lit("Green", {0.3f, 0.8f, 0.4f}), {2.4f, 0.7f, 0})
      .AddComponent<Spinner>()
      .degreesPerSecond = {30, 0, 0};
  Shape(scene, "Gem", MeshBuilder::Diamond(0.45f, 0.9f, 6), Lit("Gem", {0.4f, 0.95f, 1.0f}), {0, 0.05f, -1})
      .AddComponent<Spinner>()
      .degreesPerSecond = {0, 90, 0};
  // The outline goes round counter-clockwise from the lower left: two feet, the right eave, the
  // ridge and the left eave. The scale of 0.45 brings its width of 2.8 down to 1.26.
  Shape(scene, "Roof", MeshBuilder::Prism({{-1.4f, 0}, {1.4f, 0}, {1.4f, 0.5f}, {0, 1.2f}, {-1.4f, 0.5f}}, 0.8f),
        Lit("Roof", {0.85f, 0.5f, 0.3f}), {-1.3f, -0.35f, 0.5f})
      .transform()
      .SetLocalScale({0.45f, 0.45f, 0.45f});
  std::vector<Vector3> wave;
  // The <= gives 25 points for 24 equal steps, so both ends are included: x runs from 0.5 to 3.1.
  // Halfway, at i = 12, x is 1.8 and y is 0.25 * sin(3.6), about -0.11.
  for (int i = 0; i <= 24; ++i) {
    float x = 0.5f + 2.6f * static_cast<float>(i) / 24.0f;
    wave.push_back({x, 0.25f * std::sin(x * 2.0f), 0});
  }
  Shape(scene, "Ribbon", MeshBuilder::Strip(wave, 0.18f, Color::white()), Lit("Ribbon", {0.95f, 0.95f, 1.0f}),
        {0, -0.15f, 0.5f});
}

// A rope with two shapes, bent by weights.
void BuildBendingRope(Scene& scene) {
  auto ropeMesh = MeshBuilder::Tube(0.06f, 6, 24, {0.85f, 0.7f, 0.45f});
  // One entry for each vertex of the tube, in the same order, since a shape is matched to the mesh
  // by index.
  std::vector<Vector3> coil(ropeMesh->vertices.size()), stretch(ropeMesh->vertices.size());
  for (size_t i = 0; i < coil.size(); ++i) {
    float z = ropeMesh->vertices[i].z;
    // At z = 0 all three terms are zero, because 0.35 * cos(0) - 0.35 cancels out, so the rope's
    // starting end stays put while the rest winds round and draws in along z.
    coil[i] = {0.35f * std::sin(z * 18.0f), 0.35f * std::cos(z * 18.0f) - 0.35f, -z * 0.7f};
    // A sideways bow: the sine is zero at z = 0 and z = 1 and reaches 0.4 at z = 0.5.
    stretch[i] = {0.4f * std::sin(z * Mathf::PI), 0, 0};
  }
  // RopeWaver sets the weights by these very names; rename them in both places.
  ropeMesh->AddBlendShape("Stretch", stretch);
  ropeMesh->AddBlendShape("Coil", coil);
  SceneObject& ropeObj = scene.CreateObject("Rope");
  ropeObj.transform().SetPosition({-3.1f, 0.0f, 0});
  // A quarter turn about y lays the rope's local z along the world's x, so the z scale of 1.5
  // below lengthens it across the screen.
  ropeObj.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  ropeObj.transform().SetLocalScale({1, 1, 1.5f});
  auto& ropeRenderer = ropeObj.AddComponent<SkinnedMeshRenderer>(ropeMesh, Lit("Rope", Color::white()));
  ropeObj.AddComponent<RopeWaver>().rope = &ropeRenderer;
}

// Text standing in the world, and a burst of sparks.
void BuildWorldTitleAndSparks(Scene& scene) {
  SceneObject& title3d = scene.CreateObject("World Title");
  title3d.transform().SetPosition({0, 4.1f, 0});
  auto& wt = title3d.AddComponent<WorldText>();
  wt.text = "QUILLMERE";
  wt.fontSize = 0.75f;
  wt.color = {1, 0.95f, 0.8f};

  SceneObject& fxObj = scene.CreateObject("Sparks");
  fxObj.transform().SetPosition({0, 1.0f, -2});
  auto& fx = fxObj.AddComponent<ParticleSystem>();
  fx.bursts = {{0, 60}};
  fx.duration = 1.0f;
  // The longest spark lives 1.4 seconds, just under the 1.5 seconds between plays, so one burst
  // has faded before the next begins.
  fx.startLifetime = {0.8f, 1.4f};
  fx.startSpeed = {2.5f, 5.0f};
  fx.startSize = {0.12f, 0.25f};
  fx.spreadAngle = 70;
  fx.gravityModifier = 0.6f;
  // Pale yellow through orange to red; the last key's alpha of 0 makes the sparks fade out instead
  // of vanishing at the end of their life.
  fx.colorOverLifetime = Gradient({{0, {1, 1, 0.6f, 1}}, {0.5f, {1, 0.6f, 0.1f, 1}}, {1, {1, 0.2f, 0.05f, 0}}});
  fxObj.AddComponent<Bursts>().fx = &fx;
}

// A little room elsewhere, filmed by a second camera into a texture.
void BuildRoom(Scene& scene, Showcase& keep) {
  // Made first, because the camera below takes a plain pointer to it, and BuildShowcaseScene later
  // hands the same pointer to the raw image.
  keep.roomTexture = std::make_unique<RenderTexture>(512, 512, 16);
  keep.roomTexture->name = "Showcase room texture";
  SceneObject& room = scene.CreateObject("Room");
  room.transform().SetPosition({100, 0, 0});
  room.layer = RoomLayer;
  SceneObject& roomCamObj = scene.CreateObject("Room Camera", &room.transform());
  // Local to the room, so the camera stands at (100, 1.2, -5) in the world, tilted 10 degrees
  // about x towards the floor.
  roomCamObj.transform().SetLocalPosition({0, 1.2f, -5});
  roomCamObj.transform().SetLocalRotation(Quaternion::Euler(10, 0, 0));
  Camera& roomCam = roomCamObj.AddComponent<Camera>();
  roomCam.targetTexture = keep.roomTexture.get();
  roomCam.clearColor = RoomBackdrop;
  roomCam.fieldOfView = 40;
  roomCam.cullingMask = 1u << RoomLayer;
  SceneObject& floor = Shape(scene, "Room Floor", MeshBuilder::Box({6, 0.2f, 6}), Lit("Floor", {0.3f, 0.3f, 0.35f}),
                             {0, -0.9f, 0}, &room.transform());
  // The layer is set on every drawn part by itself, the pack included, and not just on the room
  // above them.
  floor.layer = RoomLayer;
  SceneObject& avatar = Shape(scene, "Room Avatar", MeshBuilder::Capsule(1.6f, 0.45f, 16),
                              Lit("Avatar", {1.0f, 0.55f, 0.2f}), {0, 0, 0}, &room.transform());
  avatar.layer = RoomLayer;
  // A child of the avatar, not of the room, so the avatar's spinner carries it round; one turn at
  // 60 degrees a second takes 6 seconds.
  SceneObject& pack = Shape(scene, "Room Pack", MeshBuilder::Box({0.6f, 0.7f, 0.35f}), Lit("Pack", {0.2f, 0.6f, 0.3f}),
                            {0, 0.1f, 0.5f}, &avatar.transform());
  pack.layer = RoomLayer;
  avatar.AddComponent<Spinner>().degreesPerSecond = {0, 60, 0};
}

// A bar filled to 65% and a radial fill sweeping round.
void BuildFills(Scene& scene, Transform& canvas, const std::shared_ptr<Sprite>& rounded,
                const std::shared_ptr<Sprite>& ring) {
  RectTransform& barRt = Ui(scene, "Bar", canvas);
  barRt.Place({0.5f, 0}, {0, 420}, {900, 70});
  auto& barBg = barRt.gameObject().AddComponent<Image>();
  barBg.sprite = rounded;
  barBg.type = Image::Type::Sliced;
  barBg.color = {0.15f, 0.17f, 0.22f, 1};
  RectTransform& fillRt = Ui(scene, "Bar Fill", barRt.transform());
  // An inset of 8 on every side leaves 884 x 54 of the bar's 900 x 70, so the background shows as
  // a rim. At 0.65 the fill is about 575 wide.
  fillRt.Stretch(8);
  auto& fill = fillRt.gameObject().AddComponent<Image>();
  fill.type = Image::Type::Filled;
  fill.fillMethod = Image::FillMethod::Horizontal;
  fill.fillAmount = 0.65f;
  fill.color = {0.25f, 0.85f, 0.35f, 1};
  // Fixed words, not worked out from fillAmount: change both together. Made after the fill, so it
  // is drawn over it.
  Text& barText = Label(scene, "Bar Text", barRt.transform(), "65%", 40, Color::white());
  barText.rectTransform()->Stretch();

  // A radial fill sweeping round.
  RectTransform& radialRt = Ui(scene, "Radial", canvas);
  radialRt.Place({1, 1}, {-120, -1410}, {150, 150});
  auto& radialBack = radialRt.gameObject().AddComponent<Image>();
  radialBack.sprite = ring;
  // The same ring, faint and whole, serves as the track behind the moving fill.
  radialBack.color = {1, 1, 1, 0.15f};
  RectTransform& radialFillRt = Ui(scene, "Radial Fill", radialRt.transform());
  radialFillRt.Stretch();
  auto& radial = radialFillRt.gameObject().AddComponent<Image>();
  radial.sprite = ring;
  radial.type = Image::Type::Filled;
  radial.fillMethod = Image::FillMethod::Radial360;
  radial.fillOrigin = 2;
  radial.color = {1, 0.75f, 0.2f, 1};
  // Sets fillAmount anew each frame, so no starting value is given here.
  radialFillRt.gameObject().AddComponent<RadialSweep>().image = &radial;
}

// A button that changes a label; returns its click count.
std::shared_ptr<int> BuildButton(Scene& scene, Transform& canvas, const std::shared_ptr<Sprite>& rounded) {
  RectTransform& buttonRt = Ui(scene, "Showcase Button", canvas);
  buttonRt.Place({0.5f, 0}, {0, 290}, {560, 120});
  auto& buttonImage = buttonRt.gameObject().AddComponent<Image>();
  buttonImage.sprite = rounded;
  buttonImage.type = Image::Type::Sliced;
  buttonImage.color = {0.95f, 0.45f, 0.15f, 1};
  auto& button = buttonRt.gameObject().AddComponent<Button>();
  Text& buttonText = Label(scene, "Showcase Button Label", buttonRt.transform(), "TAP ME", 52, Color::white());
  buttonText.rectTransform()->Stretch();
  Text& clicks = Label(scene, "Click Label", canvas, "Not clicked yet", 40, {1, 0.9f, 0.6f});
  clicks.rectTransform()->Place({0.5f, 0}, {0, 190}, {900, 60});
  auto* clickSound = &buttonRt.gameObject().AddComponent<AudioSource>();
  clickSound->clip = AudioClip::Get("button");
  // Shared, because both the click listener and the summary closure need the count after this
  // function has returned.
  auto clickCount = std::make_shared<int>(0);
  // The reference and the pointer name components the scene owns, not locals of this function, so
  // they stay valid after it returns for as long as the button's objects live.
  button.onClick.AddListener([&clicks, clickCount, clickSound] {
    ++*clickCount;
    // The count has already gone up, so the first click reads "Clicked 1 time" and the second
    // "Clicked 2 times".
    clicks.text = "Clicked " + std::to_string(*clickCount) + (*clickCount == 1 ? " time" : " times");
    clickSound->Play();
  });

  return clickCount;
}

// Three pages to swipe through, with dots and a label.
PagedScroll& BuildPages(Scene& scene, Transform& canvas, const std::shared_ptr<Sprite>& rounded,
                        const std::shared_ptr<Sprite>& circle) {
  RectTransform& pagerRt = Ui(scene, "Pages", canvas);
  pagerRt.Place({1, 1}, {-270, -1130}, {440, 220});
  // Clips the pages to the 440 x 220 window, so the neighbours of the current page do not show
  // beside it.
  pagerRt.gameObject().AddComponent<RectMask>();
  auto& pagerBg = pagerRt.gameObject().AddComponent<Image>();
  pagerBg.color = {0, 0, 0, 0.25f};
  auto& pager = pagerRt.gameObject().AddComponent<PagedScroll>();
  RectTransform& content = Ui(scene, "Pages Content", pagerRt.transform());
  pager.content = &content;
  const Color pageColors[3] = {{0.85f, 0.3f, 0.45f, 1}, {0.3f, 0.55f, 0.9f, 1}, {0.35f, 0.75f, 0.4f, 1}};
  // A page is given no place of its own here; only the card within it is stretched, 14 in from
  // each edge. The count of 3 also stands in the colours, the dots and both label texts, so a
  // fourth page means changing them all.
  for (int i = 0; i < 3; ++i) {
    std::string name = "Page " + std::to_string(i + 1);
    RectTransform& page = Ui(scene, name.c_str(), content.transform());
    RectTransform& card = Ui(scene, (name + " Card").c_str(), page.transform());
    card.Stretch(14);
    auto& img = card.gameObject().AddComponent<Image>();
    img.sprite = rounded;
    img.type = Image::Type::Sliced;
    img.color = pageColors[i];
    Text& t = Label(scene, (name + " Label").c_str(), card.transform(), name, 56, Color::white());
    t.rectTransform()->Stretch();
  }
  // The label and the dots hang on the canvas and not on the pager, whose mask would cut them off
  // below its edge.
  Text& pageLabel = Label(scene, "Page Label", canvas, "Page 1 of 3", 34, Color::white());
  pageLabel.rectTransform()->Place({1, 1}, {-270, -1300}, {440, 50});
  Image* dots[3];
  for (int i = 0; i < 3; ++i) {
    RectTransform& d = Ui(scene, ("Page Dot " + std::to_string(i + 1)).c_str(), canvas);
    // The dots stand at x = -310, -270 and -230, centred on the pager's own -270.
    d.Place({1, 1}, {-310.0f + 40.0f * static_cast<float>(i), -1265}, {24, 24});
    dots[i] = &d.gameObject().AddComponent<Image>();
    dots[i]->sprite = circle;
    // The first dot is lit to agree with the label's opening "Page 1 of 3"; the listener below
    // changes both on a page change.
    dots[i]->color = i == 0 ? Color::white() : Color{1, 1, 1, 0.3f};
  }
  // The array of pointers is copied into the closure, so it does not depend on the local array.
  // The page number counts from 0, hence the + 1 in the label.
  pager.onPageChanged.AddListener([&pageLabel, dots](int page) {
    pageLabel.text = "Page " + std::to_string(page + 1) + " of 3";
    for (int i = 0; i < 3; ++i) dots[i]->color = i == page ? Color::white() : Color{1, 1, 1, 0.3f};
  });

  return pager;
}

}  // namespace

// Builds the world first, then the interface from back to front, since later children of the
// canvas are drawn over earlier ones and take the taps before them. It reports no failure of its
// own: the text parameter is unnamed and the result is true.
bool BuildShowcaseScene(Engine& engine, std::string&) {
  Scene& scene = engine.scene();
  scene.time().SetTargetFrameRate(60);
  // Shared rather than local, so that the summary closure can carry the texture's owner past the
  // end of this function.
  auto keep = std::make_shared<Showcase>();
  BuildWorld(scene);
  BuildBendingRope(scene);
  BuildWorldTitleAndSparks(scene);
  BuildRoom(scene, *keep);

  // --- the UI ---
  SceneObject& canvasObj = scene.CreateObject("Canvas");
  canvasObj.AddComponent<RectTransform>();
  // Half way between matching the screen's width and its height, so the layout gives way evenly on
  // wider and taller screens.
  canvasObj.AddComponent<CanvasScaler>().matchWidthOrHeight = 0.5f;
  canvasObj.AddComponent<Canvas>();
  Transform& canvas = canvasObj.transform();

  // The catcher lies beneath everything else.
  RectTransform& catcherRt = Ui(scene, "Catcher", canvas);
  catcherRt.Stretch();
  auto& catcherImage = catcherRt.gameObject().AddComponent<Image>();
  // Invisible but still an Image, which gives the pointer something to hit over the whole screen.
  catcherImage.color = Color::clear();
  auto& counter = catcherRt.gameObject().AddComponent<PressCounter>();
  UiSystem::Ensure(scene).keyPressTarget = &catcherRt.gameObject();

  auto rounded = Sprite::RoundedRect("Rounded", 24, 64);
  auto circle = Sprite::Circle("Circle", 128);
  auto ring = Sprite::Ring("Ring", 26, 128);

  Text& title = Label(scene, "Title", canvas, "Platform showcase", 64, Color::white());
  title.rectTransform()->Place({0.5f, 1}, {0, -90}, {1000, 100});
  Text& caption = Label(scene, "Caption", canvas, "Tap the button, swipe the pages", 38, {0.8f, 0.85f, 1});
  caption.rectTransform()->Place({0.5f, 1}, {0, -170}, {1000, 60});

  // The raw image shows the room camera's picture.
  RectTransform& rawRt = Ui(scene, "Room View", canvas);
  // The last pair is the pivot: with the upper left corner as both anchor and pivot, the position
  // is where the picture's own upper left corner lies.
  rawRt.Place({0, 1}, {60, -1040}, {420, 420}, {0, 1});
  auto& raw = rawRt.gameObject().AddComponent<RawImage>();
  raw.texture = keep->roomTexture.get();
  Text& rawLabel = Label(scene, "Room Label", rawRt.transform(), "Second camera", 34, Color::white());
  rawLabel.rectTransform()->Place({0.5f, 1}, {0, 30}, {420, 50});

  // A bar and a radial sweep.
  BuildFills(scene, canvas, rounded, ring);
  std::shared_ptr<int> clickCount = BuildButton(scene, canvas, rounded);
  Text& catcherLabel = Label(scene, "Catcher Label", canvas, "Catcher presses: 0", 34, {0.7f, 0.75f, 0.85f});
  catcherLabel.rectTransform()->Place({0.5f, 0}, {0, 70}, {900, 50});
  // Set late because the catcher had to be made first, to lie beneath, while its label belongs
  // above; no press is handled before the build is over.
  counter.label = &catcherLabel;

  PagedScroll& pager = BuildPages(scene, canvas, rounded, circle);

  // Music.
  SceneObject& musicObj = scene.CreateObject("Music");
  auto& music = musicObj.AddComponent<AudioSource>();
  music.clip = AudioClip::Get("music");
  music.loop = true;
  music.volume = 0.5f;
  music.playOnAwake = true;

  // Holding `keep` by value is what keeps the room texture alive, though the body does not read
  // it. The counter and the pager are scene components held by reference. "page" counts from 0
  // here, one less than the label shows.
  engine.AddSummary([keep, &counter, clickCount, &pager] {
    nlohmann::json j;
    j["showcase"] = {{"clicks", *clickCount}, {"catcher_presses", counter.presses}, {"page", pager.currentPage()}};
    return j.dump();
  });
  EngineLog::Info("Showcase scene built");
  return true;
}

}  // namespace qm
