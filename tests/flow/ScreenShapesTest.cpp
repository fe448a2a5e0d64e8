// Every screen laid out and drawn at the window shapes players use: no text
// that shows runs off the screen or lies over another text.

#include <algorithm>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "app/scenes/Screens.h"
#include "game/services/StartupNotice.h"
#include "platform/core/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qm {
namespace {

struct Shape {
  const char* name;
  int w, h;
};
// Portrait phone, tablet, a window, a laptop, an ultra-wide and a 4K fullscreen.
constexpr Shape kShapes[] = {{"9:16", 1080, 1920}, {"9:16 window", 540, 960}, {"3:4", 1440, 1920},
                             {"16:9", 1920, 1080}, {"21:9", 2520, 1080},      {"fullscreen 4K", 3840, 2160}};

// Panels shown over the main screen by the flow or by the game during play.
const char* kPanels[] = {
    "Title",         "Hud",           "MissionHud",         "SettingsPanel",         "ShopPanel",
    "GameOverPanel", "RewardPanel",   "MissionFailedPanel", "MissionCompletedPanel", "MissionBundlePanel",
    "ChestPanel",    "MissionsPanel", "StartMissionPanel",  "NotificationsPanel",    "ConsentPanel",
    "PausePanel"};

class ScreenShapesTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    Stored(SavedSettings::Keys::GDPRAccept, 1);
    scene = std::make_unique<Scene>();
    scene->BeginLoad();
    settings = &scene->CreateObject("SavedSettings").AddComponent<SavedSettings>();
    settings->services = services.get();
    settings->shopInventory = &inv;
    game = &scene->CreateObject("GameController").AddComponent<GameController>();
    game->settings = settings;
    ScreenLinks links;
    links.game = game;
    links.settings = settings;
    parts = BuildScreens(*scene, links);
    rs = &RenderSystem::Ensure(*scene);
    rs->drawEveryFrame = false;
    scene->EndLoad();
    Seconds(0.5);
  }
  void TearDown() override {
    Screen::SetSize(1080, 1920);
    FlowFixture::TearDown();
  }

  // Shows one panel alone, fully faded in, the way the flow leaves it.
  void ShowOnly(const char* panel) {
    for (const char* p : kPanels) {
      SceneObject* o = scene->FindIncludingInactive(p);
      ASSERT_NE(o, nullptr) << p;
      o->SetActive(std::string(p) == panel);
      if (auto* g = o->GetComponent<CanvasGroup>()) g->alpha = 1;
    }
    // The run's diamonds or the line saying there were none, the best line or
    // the new best: one or the other.
    for (const char* alternate :
         {"NoDiamondsThisGame", "NoDiamondsThisFailedMission", "NoDiamondsThisSuccessfulMission", "NewBestBadge"})
      if (SceneObject* o = scene->FindIncludingInactive(alternate)) o->SetActive(false);
  }

  // The texts drawn in a fresh frame, with what they say.
  std::vector<Text*> DrawnTexts() {
    std::vector<Text*> all;
    scene->ForEachObject([&](SceneObject& o) {
      if (auto* t = o.GetComponent<Text>()) {
        t->drawnRect = {};
        all.push_back(t);
      }
    });
    rs->RenderFrame();
    std::vector<Text*> drawn;
    for (Text* t : all)
      if (t->drawnRect.width > 0 && !t->text.empty() && t->text.find_first_not_of(' ') != std::string::npos)
        drawn.push_back(t);
    return drawn;
  }

  ScreenParts parts;
  RenderSystem* rs = nullptr;
};

bool Overlap(const Rect& a, const Rect& b) {
  // The block's line spacing above and below the ink is not counted.
  auto inner = [](const Rect& r) {
    float pad = r.height * 0.14f;
    return Rect{r.x + 1, r.y + pad, r.width - 2, r.height - 2 * pad};
  };
  Rect p = inner(a), q = inner(b);
  return p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height;
}

TEST_F(ScreenShapesTest, NoTextRunsOffTheScreenOrLiesOverAnotherAtAnyShape) {
  std::string error;
  for (const Shape& s : kShapes) {
    Screen::SetSize(s.w, s.h);
    ASSERT_TRUE(rs->OpenOffscreen(s.w, s.h, error)) << error;
    for (const char* panel : kPanels) {
      ShowOnly(panel);
      Frames(2);  // the layout follows the new size
      const std::vector<Text*> texts = DrawnTexts();
      const Screen::Rect safe = Screen::safeArea();
      for (size_t i = 0; i < texts.size(); ++i) {
        const Rect& r = texts[i]->drawnRect;
        EXPECT_TRUE(r.x >= safe.x - 1 && r.y >= safe.y - 1 && r.x + r.width <= safe.x + safe.width + 1 &&
                    r.y + r.height <= safe.y + safe.height + 1)
            << s.name << " " << panel << ": \"" << texts[i]->text << "\" (" << texts[i]->gameObject().name
            << ") runs off the screen at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        for (size_t j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(Overlap(r, texts[j]->drawnRect))
              << s.name << " " << panel << ": \"" << texts[i]->text << "\" (" << texts[i]->gameObject().name
              << ") lies over \"" << texts[j]->text << "\" (" << texts[j]->gameObject().name << ")";
      }
    }
  }
}

// F12's notice says where the picture went over whatever screen is up: it
// covers no button and no text of any screen, at any shape, and goes soon.
TEST_F(ScreenShapesTest, ThePictureNoticeCoversNoControlAndNoTextAndGoesSoon) {
  StartupNotice* notice = nullptr;
  scene->ForEachObject([&](SceneObject& o) {
    std::vector<StartupNotice*> found;
    o.GetComponents<StartupNotice>(found);
    for (StartupNotice* n : found)
      if (n->panel && n->panel->name == "PictureNoticePanel") notice = n;
  });
  ASSERT_NE(notice, nullptr);
  notice->Show("PICTURE SAVED TO\n/home/someone/Pictures/quillmere-2027-01-05-10-00-03.png");
  std::string error;
  for (const Shape& s : kShapes) {
    Screen::SetSize(s.w, s.h);
    ASSERT_TRUE(rs->OpenOffscreen(s.w, s.h, error)) << error;
    for (const char* panel : kPanels) {
      ShowOnly(panel);
      notice->panel->SetActive(true);
      Frames(2);
      const std::vector<Text*> texts = DrawnTexts();
      const Rect box = notice->panel->GetComponent<RectTransform>()->worldRect();
      auto overlaps = [&](const Rect& r) {
        return r.width > 0 && box.x < r.x + r.width && r.x < box.x + box.width && box.y < r.y + r.height &&
               r.y < box.y + box.height;
      };
      scene->ForEachObject([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.GetComponent<Button>()) {
          EXPECT_FALSE(overlaps(o.GetComponent<RectTransform>()->worldRect()))
              << s.name << " " << panel << ": the notice covers " << o.name;
        }
      });
      for (Text* t : texts)
        if (!t->transform().IsChildOf(&notice->panel->transform())) {
          EXPECT_FALSE(Overlap(box, t->drawnRect))
              << s.name << " " << panel << ": the notice covers \"" << t->text << "\"";
        }
    }
  }
  Seconds(notice->seconds + 0.1);
  EXPECT_FALSE(notice->panel->activeSelf());
  EXPECT_LE(notice->seconds, 5.0f) << "a moment, not the time to read a page";
}

}  // namespace
}  // namespace qm
