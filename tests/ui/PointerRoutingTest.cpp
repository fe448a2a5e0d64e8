/*
 * Follows presses, drags and taps through the UI system and checks which object hears of them, in
 * what order, and whether a click results. Most tests put a full-screen catcher behind the other
 * panels, so a press that nothing else takes shows up in its log. Pointer events mostly go
 * straight to the router through the fixture's helpers, without a frame; frames are run where
 * something must settle or where the input queue itself is under test.
 */
#include "UiTestSupport.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PagedScroll.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"

namespace qm::test {

using PointerRouting = UiFixture;

// Canvas units are half a screen pixel here (540x960 against 1080x1920).
TEST_F(PointerRouting, APressOnAButtonReachesTheButtonOnlyAndElsewhereTheCatcher) {
  auto& catcher = Catcher().gameObject().AddComponent<PointerLog>();
  Image& img = Panel("Play", {100, 100}, {400, 200});
  auto& button = img.gameObject().AddComponent<Button>();
  // The log sits on the same object as the button, and both handle the same press: the button
  // counts its click while the log records the order.
  auto& buttonLog = img.gameObject().AddComponent<PointerLog>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  Press({150, 100});  // canvas (300, 200): on the button
  EXPECT_TRUE(button.pressed());
  Release({150, 100});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(buttonLog.events, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_TRUE(catcher.events.empty());

  Press({400, 700});  // nothing but the catcher there
  Release({400, 700});
  EXPECT_EQ(catcher.events, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(clicks, 1);

  // Released away from the button: up, but no click.
  Press({150, 100});
  Release({400, 700});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button.pressed());
}

TEST_F(PointerRouting, PressesGoUpToTheFirstAncestorThatHandlesThem) {
  Image& img = Panel("Button", {100, 100}, {400, 200});
  auto& button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // A picture on the button that the pointer hits first.
  Panel("Icon", {10, 10}, {100, 100}, Color::white(), &img.transform());
  Press({70, 60});
  Release({70, 60});
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRouting, DragsReportTheirHorizontalMovementInPixels) {
  Catcher();
  auto& spin = Panel("Spin", {0, 400}, {1080, 800}).gameObject().AddComponent<PointerLog>();
  Press({100, 400});
  MoveTo({104, 400});  // under the drag threshold: no drag yet
  EXPECT_EQ(spin.events, (std::vector<std::string>{"down"}));
  MoveTo({130, 402});
  MoveTo({200, 398});
  Release({200, 398});
  // The two drag events carry 30 and 70 pixels, so the 4 pixels held back by the threshold are not
  // lost. In canvas units the sum would have been 200.
  EXPECT_FLOAT_EQ(spin.dragX, 100.0f);  // every pixel of the way, in screen pixels
  // A click still follows this drag because one object took both the press and the drag; the page
  // row test shows the other case, where a different object takes the drag.
  EXPECT_EQ(spin.events, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "click", "end"}));
  spin.events.clear();
  spin.dragX = 0;
  Press({300, 400});
  MoveTo({240, 400});
  Release({240, 400});
  // A single move beyond the threshold both begins the drag and delivers its whole distance.
  EXPECT_FLOAT_EQ(spin.dragX, -60.0f);
}

TEST_F(PointerRouting, ADragTakenByAPageRowCancelsTheTileClick) {
  RectTransform& pagerRt = Rect("Pages", {0, 0}, {1080, 600});
  pagerRt.gameObject().AddComponent<RectMask>();
  auto& pager = pagerRt.gameObject().AddComponent<PagedScroll>();
  RectTransform& content = Rect("Content", {0, 0}, {0, 0}, &pagerRt.transform());
  pager.content = &content;
  Button* tile = nullptr;
  for (int i = 0; i < 3; ++i) {
    // The pages are created at the same spot with no size; the pager itself spreads them out, or
    // the second tile could not be under the pointer after a slide of one page.
    RectTransform& page = Rect("Page" + std::to_string(i), {0, 0}, {0, 0}, &content.transform());
    Image& t = Panel("Tile" + std::to_string(i), {0, 0}, {1080, 600}, Color::white(), &page.transform());
    t.gameObject().AddComponent<Button>();
    if (i == 0) tile = t.GetComponent<Button>();
  }
  int clicks = 0, changes = 0, lastPage = -1;
  tile->onClick.AddListener([&] { ++clicks; });
  pager.onPageChanged.AddListener([&](int p) {
    ++changes;
    lastPage = p;
  });
  // Gives the pager a frame with its content and pages in place before the first press.
  Frames(1);

  Press({400, 150});
  MoveTo({300, 150});
  MoveTo({150, 150});  // 250 pixels left: almost half a page of 540
  // The tile took the press, but once the row takes the drag the tile is let go, so the release
  // below cannot click it.
  EXPECT_FALSE(tile->pressed());
  Release({150, 150});
  EXPECT_EQ(clicks, 0);
  // The change is reported during the release itself, before any frame has run; the slide to the
  // new page only happens in the frames that follow.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(lastPage, 1);
  EXPECT_EQ(pager.currentPage(), 1);
  Frames(60);
  EXPECT_FALSE(pager.settling());
  EXPECT_NEAR(pager.scrollPosition(), 1.0f, 1e-4f);
  // One page is 1080 canvas units wide, and the content moves left to show a later page.
  EXPECT_NEAR(content.anchoredPosition.x, -1080.0f, 1e-3f);

  // Page 2's tile is now under the pointer; a short tap clicks it.
  Button* second = scene->FindIncludingInactive("Tile1")->GetComponent<Button>();
  int secondClicks = 0;
  second->onClick.AddListener([&] { ++secondClicks; });
  Press({270, 150});
  Release({270, 150});
  EXPECT_EQ(secondClicks, 1);

  // A small slow drag snaps back without a change.
  Press({270, 150});
  MoveTo({250, 150});
  // The pointer rests for half a second before it lifts, so the release carries no movement, and
  // 20 of 540 pixels is under 4 percent of a page.
  Frames(30);
  Release({250, 150});
  Frames(60);
  EXPECT_EQ(pager.currentPage(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_NEAR(pager.scrollPosition(), 1.0f, 1e-4f);
}

TEST_F(PointerRouting, GroupsCanLetPressesThroughOrRefuseClicks) {
  auto& catcher = Catcher().gameObject().AddComponent<PointerLog>();
  Image& panel = Panel("Panel", {0, 0}, {1080, 1920}, {0, 0, 0, 0.5f});
  auto& group = panel.gameObject().AddComponent<CanvasGroup>();
  Image& img = Panel("Button", {100, 100}, {400, 200}, Color::white(), &panel.transform());
  auto& button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  // The group sits on the panel and also governs the button beneath it. Without interaction the
  // button refuses the click, yet the press is still stopped there and does not fall through to
  // the catcher.
  group.interactable = false;
  Press({150, 100});
  Release({150, 100});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(catcher.events.empty());  // the panel still takes the press

  // Now neither the panel nor its button is hit at all, so the same press reaches the catcher
  // behind them.
  group.blocksRaycasts = false;
  Press({150, 100});
  Release({150, 100});
  EXPECT_EQ(catcher.events.front(), "down");
}

TEST_F(PointerRouting, LabelsLetPressesThroughAndMasksHideWhatIsOutside) {
  auto& catcher = Catcher().gameObject().AddComponent<PointerLog>();
  RectTransform& label = Rect("Distance", {0, 1500}, {1080, 200});
  label.gameObject().AddComponent<Text>().text = "123m";
  // The label spans screen heights 750 to 850, so this press is on it, and the catcher still gets
  // its down, up and click.
  Press({270, 800});
  Release({270, 800});
  EXPECT_EQ(catcher.events.size(), 3u);

  RectTransform& window = Rect("Window", {0, 0}, {200, 200});
  window.gameObject().AddComponent<RectMask>();
  Image& wide = Panel("Wide", {0, 0}, {1000, 200}, Color::white(), &window.transform());
  wide.gameObject().AddComponent<Button>();
  EXPECT_EQ(ui->PressTargetAt({50, 50}), &wide.gameObject());
  // The wide button reaches to pixel 500, but its window ends at pixel 100. At x = 400 the button
  // is masked away, and hit testing skips it just as drawing does.
  EXPECT_EQ(ui->PressTargetAt({400, 50}), &catcher.gameObject());
}

TEST_F(PointerRouting, TheSpaceBarGoesToTheCatcherNotToAButton) {
  Image& c = Catcher();
  auto& catcher = c.gameObject().AddComponent<PointerLog>();
  ui->keyPressTarget = &c.gameObject();
  Image& img = Panel("Button", {0, 0}, {1080, 1920});
  auto& button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // The position lies on the full-screen button on purpose: a key press goes to the chosen target
  // wherever it points, and its release makes no click.
  ui->Route({PointerEvent::Type::Down, PointerEvent::Source::Key, {100, 100}, -1});
  ui->Route({PointerEvent::Type::Up, PointerEvent::Source::Key, {100, 100}, -1});
  EXPECT_EQ(catcher.events, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRouting, TheFrameRoutesTheInputOfThatFrame) {
  auto& catcher = Catcher().gameObject().AddComponent<PointerLog>();
  Frames(1);
  // The steps of Frames(1) are written out so that the event can be queued between the start of
  // input and the scene's frame.
  Input::BeginFrame();
  Input::Push({PointerEvent::Type::Down, PointerEvent::Source::Touch, {10, 10}, 1});
  scene->Frame(1.0 / 60);
  EXPECT_EQ(catcher.events, (std::vector<std::string>{"down"}));
}

TEST_F(PointerRouting, TapButtonByNameAsAFingerWould) {
  Catcher();
  Image& img = Panel("Claim", {100, 100}, {400, 200});
  auto& button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  std::string error;
  EXPECT_TRUE(ui->TapButton("Claim", error)) << error;
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ui->ButtonNames(), (std::vector<std::string>{"Claim"}));

  EXPECT_FALSE(ui->TapButton("Missing", error));
  EXPECT_NE(error.find("no live button named 'Missing'"), std::string::npos) << error;

  // Created later and so in front, the curtain would stop a real finger. The tap is refused with
  // the name of what is in the way, and the click count stays at 1.
  Panel("Curtain", {0, 0}, {1080, 1920});
  EXPECT_FALSE(ui->TapButton("Claim", error));
  EXPECT_NE(error.find("covered at its centre by 'Curtain'"), std::string::npos) << error;
  EXPECT_EQ(clicks, 1);

  // The curtain must go first, or the next refusal would still be for being covered rather than
  // for the button's own state.
  scene->FindIncludingInactive("Curtain")->SetActive(false);
  button.interactable = false;
  EXPECT_FALSE(ui->TapButton("Claim", error));
  EXPECT_NE(error.find("not interactable"), std::string::npos) << error;
  img.gameObject().SetActive(false);
  auto all = ui->AllButtonNames();
  ASSERT_EQ(all.size(), 1u);
  // The full list keeps buttons on inactive objects and flags them false, where the tap by name
  // accepts only live ones.
  EXPECT_EQ(all[0], (std::pair<std::string, bool>{"Claim", false}));
}

}  // namespace qm::test
