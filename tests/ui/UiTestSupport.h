/*
 * Sets up a fresh scene with a canvas and an offscreen render target for each test, and gives
 * tests short ways to place elements and drive a pointer. Elements are placed in canvas units but
 * pointers are given in screen pixels, so a canvas point (200, 200) is pressed at (100, 100).
 * Pointer helpers call the UI system directly and do not advance time; Frames does that
 * separately. Input and screen size outlive the scene, so they are set before each test and put
 * back after it.
 */
#pragma once
// A canvas on an offscreen screen, with helpers to press, move and release
// a pointer through the UI system as the loop would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace qm::test {

// Records every pointer event it is given.
class PointerLog : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  std::vector<std::string> events;
  float dragX = 0;
  void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
  void OnDrag(PointerEventData& e) override {
    events.push_back("drag");
    // Sums the horizontal deltas, so moves of +10 and -4 leave 6: net travel, not distance
    // covered.
    dragX += e.delta.x;
  }
  void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

class UiFixture : public ::testing::Test {
 protected:
  // Half the reference size: canvas units are two screen pixels... halved.
  static constexpr int W = 540, H = 960;

  void SetUp() override {
    Input::Reset();
    Screen::SetSize(W, H);
    scene = std::make_unique<Scene>();
    std::string error;
    // A failure here leaves SetUp at once with ui and canvas still null; GoogleTest then skips the
    // test body but still runs TearDown.
    ASSERT_TRUE(RenderSystem::Ensure(*scene).OpenOffscreen(W, H, error)) << error;
    ui = &UiSystem::Ensure(*scene);
    SceneObject& c = scene->CreateObject("Canvas");
    c.AddComponent<RectTransform>();
    c.AddComponent<CanvasScaler>();
    canvas = &c.AddComponent<Canvas>();
  }
  void TearDown() override {
    scene.reset();
    Input::Reset();
    Screen::SetSize(1080, 1920);
  }

  // A rectangle in canvas units (1080x1920 reference), anchored bottom-left.
  RectTransform& Rect(const std::string& name, Vector2 pos, Vector2 size, Transform* parent = nullptr) {
    // With no parent given, the element hangs directly under the canvas.
    SceneObject& o = scene->CreateObject(name, parent ? parent : &canvas->transform());
    auto& rt = o.AddComponent<RectTransform>();
    // At this screen size, position 600 with size 400 covers pixels 300 to 500.
    rt.Place({0, 0}, pos, size, {0, 0});
    return rt;
  }
  Image& Panel(const std::string& name, Vector2 pos, Vector2 size, Color c = Color::white(),
               Transform* parent = nullptr) {
    RectTransform& rt = Rect(name, pos, size, parent);
    Image& img = rt.gameObject().AddComponent<Image>();
    img.color = c;
    return img;
  }
  Image& Catcher() {
    SceneObject& o = scene->CreateObject("Catcher", &canvas->transform());
    o.AddComponent<RectTransform>().Stretch();
    Image& img = o.AddComponent<Image>();
    img.color = Color::clear();
    return img;
  }

  // Screen pixels, origin bottom-left.
  void Press(Vector2 p, int id = 0) { ui->Route({PointerEvent::Type::Down, PointerEvent::Source::Mouse, p, id}); }
  void MoveTo(Vector2 p, int id = 0) { ui->Route({PointerEvent::Type::Move, PointerEvent::Source::Mouse, p, id}); }
  void Release(Vector2 p, int id = 0) { ui->Route({PointerEvent::Type::Up, PointerEvent::Source::Mouse, p, id}); }
  // Each pass is a fixed 1/60 s whatever the real clock says, so Frames(30) plays half a second.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::BeginFrame();
      scene->Frame(1.0 / 60);
    }
  }

  // Owns the objects that canvas points into, so that pointer must not be used after TearDown
  // resets the scene.
  std::unique_ptr<Scene> scene;
  UiSystem* ui = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace qm::test
