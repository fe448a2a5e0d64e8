/*
 * Builds the game's user interface from ui/screens.json and connects it to the game objects passed
 * in as links. One short-lived builder loads the data, makes the canvas and its panels, adds the
 * components that drive them, and then joins everything with raw pointers and button listeners.
 * The stages run in a fixed order because later ones look up widgets by name and copy pointers
 * that earlier ones stored in the shared parts, setup and hidden lists. Button listeners capture
 * component pointers by value and never the builder, which is gone once the parts are returned.
 * Several links may be null, and the screens are then built with the matching feature left out or
 * its buttons doing nothing.
 */
#include <nlohmann/json.hpp>

#include "app/scenes/Screens.h"

#include "platform/core/Application.h"

#include <algorithm>
#include <functional>

#include "app/scenes/UiLayout.h"
#include "game/GameTexts.h"
#include "game/catalogue/ShopInventory.h"
#include "game/flow/BackKey.h"
#include "game/flow/CharacterView.h"
#include "game/flow/DirectorBooth.h"
#include "game/flow/Flurry.h"
#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/flow/IdleDrawRate.h"
#include "game/flow/PointerRelay.h"
#include "game/flow/RunPause.h"
#include "game/flow/RunWatch.h"
#include "game/flow/ScreenFlow.h"
#include "game/flow/ScreenshotCapture.h"
#include "game/flow/Tutorial.h"
#include "game/flow/UiController.h"
#include "game/flow/ZapFlash.h"
#include "game/meta/AssetTile.h"
#include "game/meta/ChangingRoomView.h"
#include "game/meta/DailyMissionsUI.h"
#include "game/meta/DailyRewardUi.h"
#include "game/meta/ShopUi.h"
#include "game/player/TouchCatcher.h"
#include "game/progress/SavedSettings.h"
#include "game/scenery/PulsingButton.h"
#include "game/scenery/StartupActiveStateGuard.h"
#include "game/services/AdCard.h"
#include "game/services/AdManager.h"
#include "game/services/DisableIfNoRewardAd.h"
#include "game/services/GdprUi.h"
#include "game/services/LeaderboardManager.h"
#include "game/services/PushNotificationsPopup.h"
#include "game/services/SettingsUi.h"
#include "game/services/StartupNotice.h"
#include "game/services/ToggleController.h"
#include "game/services/UiSounds.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageDots.h"
#include "platform/ui/PagedScroll.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qm {

namespace {

// The whole screen description comes from this one file: palette, panels, timings, toggles, tiles,
// prices and the rest are top-level keys read through _root.
constexpr const char* kLayoutFile = "ui/screens.json";

// Keeps the texts the screens read when the scene gave them none.
class TextsHolder : public Component {
 public:
  // BuildCanvas fills this and points _texts at it. Several components keep that pointer, so the
  // text has to live on the canvas object and not in the builder, which is destroyed as soon as
  // the screens are made.
  GameTexts texts;
};

// Wraps an object as a set of functions for the screen flow, which can then fade, slide and block
// it without knowing its components. The functions hold raw pointers to those components, so the
// object has to outlive the flow. setOffset stays empty when the object has no RectTransform.
ScreenPanel PanelOf(SceneObject& o) {
  ScreenPanel p;
  p.root = &o;
  CanvasGroup* g = o.GetComponent<CanvasGroup>();
  // The group is reused if the layout already gave one, so the alpha that the flow writes and the
  // alpha of an existing group are the same value.
  if (!g) g = &o.AddComponent<CanvasGroup>();
  p.getAlpha = [g] { return g->alpha; };
  p.setAlpha = [g](float a) { g->alpha = a; };
  if (auto* rt = o.GetComponent<RectTransform>()) {
    // The resting place is taken once, now. Offsets are measured from it and not from the current
    // position, so repeated slides do not add up: with a rest y of 40, setOffset(-30) gives 10
    // however often it is called, and setOffset(0) returns to 40.
    const Vector2 rest = rt->anchoredPosition;
    p.setOffset = [rt, rest](float dy) { rt->anchoredPosition = {rest.x, rest.y + dy}; };
  }
  p.setInteractable = [g](bool on) {
    // Both flags change together: blocksRaycasts decides whether presses stop at this panel, so a
    // panel that is switched off also lets them through to what lies beneath.
    g->interactable = on;
    g->blocksRaycasts = on;
  };
  return p;
}

// A panel starts hidden; the screen flow fades in what the first screen shows.
ScreenPanel HiddenPanel(SceneObject& o) {
  // The alpha goes to zero as well as the object going inactive. A fade that later wakes the
  // object therefore starts from transparent instead of showing one frame at full strength.
  ScreenPanel p = PanelOf(o);
  p.setAlpha(0);
  o.SetActive(false);
  return p;
}

// A "Pulsing" bool on a widget's controller: while set, it swells and
// shrinks in a loop.
void AddPulse(AnimationController& a, SceneObject& o, const DataNode& data) {
  // The pulse gets a layer of its own and drives scale, while AddShake drives position. One
  // controller can therefore carry both, as the replenish button's does, without either undoing
  // the other.
  const int pulsing = a.AddBool("Pulsing");
  AnimLayer& l = a.AddLayer("Pulse");
  Transform* t = &o.transform();
  // Pulsing can be left at any point of its loop, so entering Still puts the scale back; otherwise
  // the widget would stay at whatever size it had when the bool was cleared.
  a.AddState(l, "Still").OnEnter([t] { t->SetLocalScale({1, 1, 1}); });
  // The curve starts and ends at 1 so the loop has no jump. With a period of 0.8 and a scale of
  // 1.1, the size is 1 at 0 s, 1.1 at 0.4 s and 1 again at 0.8 s.
  const float period = data.FloatIn("period", 0.1f, 10), scale = data.FloatIn("scale", 1, 2);
  a.AddState(l, "Pulsing", period, true)
      .Track(Curve({{0, 1, 0, 0}, {period * 0.5f, scale, 0, 0}, {period, 1, 0, 0}}), [t](float v) {
        t->SetLocalScale({v, v, 1});
      });
  a.AddTransition(l, "Still", "Pulsing").When(pulsing);
  a.AddTransition(l, "Pulsing", "Still").WhenNot(pulsing);
}

// A "Shake" trigger on a widget: a short, dying sideways wobble.
// `wobble` is the swing at each sixth of the length, ending back at rest.
AnimationController& AddShake(SceneObject& o, float amplitude, float length, const std::vector<float>& wobble) {
  // A new controller is added each time, so call this once per widget; code that wants the
  // controller later uses the returned reference or GetComponent. The widget must have a
  // RectTransform, which is used below without a null check.
  auto& a = o.AddComponent<AnimationController>();
  const int shake = a.AddTrigger("Shake");
  AnimLayer& l = a.AddLayer("Base");
  RectTransform* rt = o.GetComponent<RectTransform>();
  // The rest position is fixed at build time. A widget that is moved afterwards would be pulled
  // back to this place by its next shake.
  const Vector2 rest = rt->anchoredPosition;
  a.AddState(l, "Idle").OnEnter([rt, rest] { rt->anchoredPosition = rest; });
  // The swings are spread evenly with a gap after the last one for the return to zero, hence size
  // + 1. Five swings over 0.6 s give steps of 0.1 s: keys at 0.1 to 0.5 s, and then the closing
  // zero at 0.6 s. With another number of swings the step changes and the length stays.
  const float s = length / static_cast<float>(wobble.size() + 1);
  std::vector<Keyframe> keys{{0, 0, 0, 0}};
  for (size_t k = 0; k < wobble.size(); ++k) keys.push_back({s * static_cast<float>(k + 1), wobble[k], 0, 0});
  keys.push_back({length, 0, 0, 0});
  Curve wobbleCurve(std::move(keys));
  // Wobble values are fractions of the amplitude and move x alone: with an amplitude of 20, a
  // value of -0.5 puts the widget 10 units left of its rest.
  a.AddState(l, "Shake", length).Track(wobbleCurve, [rt, rest, amplitude](float v) {
    rt->anchoredPosition = {rest.x + amplitude * v, rest.y};
  });
  // ToSelf lets a second refusal during a shake start it again from the beginning, so quick
  // repeated taps each get an answer.
  a.AddAnyStateTransition(l, "Shake").When(shake).ToSelf();
  // Going back to Idle once the clip has played in full runs Idle's OnEnter, which sets the exact
  // rest position whatever value the last sampled frame left.
  a.AddTransition(l, "Shake", "Idle").AtExitTime(1.0f);
  return a;
}

class ScreensBuilder {
 public:
  ScreensBuilder(Scene& scene, const ScreenLinks& links)
      : _scene(scene),
        _links(links),
        _doc(DataDocument::Load(kLayoutFile)),
        _root(_doc.root()),
        _layout(scene, _root["palette"], _sprites) {}

  // The order matters. BuildCanvas sets _canvas and _texts, the panels must exist before any
  // lookup by name, and BuildComponents must set _parts.ui before a button is bound. BuildFlow
  // fills the timings that BuildConsent reuses, BuildShopTiles collects the tiles that BindButtons
  // makes shake, and WireGame copies pointers that BindButtons produces.
  ScreenParts Build() {
    AnimationSystem::Ensure(_scene);
    UiSystem& uiSystem = UiSystem::Ensure(_scene);
    BuildCanvas();
    BuildCatcher(uiSystem);
    // From here on Panel, In and ObjIn can find widgets; calling them earlier would look for
    // panels that are not there yet.
    _layout.BuildAll(_root["panels"], _canvas->transform());
    BuildComponents();
    BuildFlow();
    BindHud();
    BuildTutorial();
    BuildConsent();
    BuildSettings();
    BuildShopTiles();
    BindButtons();
    WireGame();
    // This has to stay after the last read of the file, since a key first read below it would
    // count as unread. It is also why some values are read before the test that decides whether
    // they are used.
    _doc.CheckAllRead();
    return _parts;
  }

 private:
  // Names are looked up under the canvas first and then within the panel. The same widget name,
  // such as BackButton or ContinueButton, can therefore appear in several panels without a clash.
  SceneObject& Panel(std::string_view name) { return _layout.Require(*_canvas, name); }
  template <class T>
  T& In(std::string_view panel, std::string_view name) {
    return _layout.Require<T>(Panel(panel), name);
  }
  SceneObject& ObjIn(std::string_view panel, std::string_view name) { return _layout.Require(Panel(panel), name); }

  // A button press: the click sound, then the operation.
  void Bind(Button& b, std::function<void()> op, bool clickSound = true) {
    // The pointer is copied when the button is bound, so _parts.ui must already be set or the
    // button would stay silent for good. An empty op is allowed and leaves just the click.
    // Listeners are added and not replaced: binding a button twice would run both operations on
    // one press.
    UiController* ui = _parts.ui;
    b.onClick.AddListener([ui, op = std::move(op), clickSound] {
      if (clickSound && ui) ui->PlayButtonClickSfx();
      if (op) op();
    });
  }
  void Bind(std::string_view panel, std::string_view button, std::function<void()> op, bool clickSound = true) {
    // The operation is moved on, so the listener ends up owning its captures. They must be values
    // or pointers to scene components, not references to locals of the calling method.
    Bind(In<Button>(panel, button), std::move(op), clickSound);
  }

  void BuildCanvas() {
    _canvas = &_scene.CreateObject("Screens");
    _canvas->AddComponent<RectTransform>();
    auto& scaler = _canvas->AddComponent<CanvasScaler>();
    scaler.referenceResolution = _root["referenceResolution"].asVector2();
    scaler.matchWidthOrHeight = _root.FloatIn("matchWidthOrHeight", 0, 1);
    // "blend" keeps the scaler's own default mode, which weighs width against height by
    // matchWidthOrHeight, and "expand" selects the other mode. Any other word is reported at its
    // place in the data instead of quietly falling back.
    const std::string match = _root.String("screenMatch");
    if (match == "expand")
      scaler.screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    else if (match != "blend")
      _root["screenMatch"].Fail("must be \"expand\" or \"blend\" (by matchWidthOrHeight)");
    _canvas->AddComponent<Canvas>();
    _texts = _links.texts;
    // The links' texts win if given, so the screens and the rest of the game read the same object.
    // The fallback is loaded into a component on the canvas to give the pointer an owner that
    // lasts.
    if (!_texts) {
      auto& holder = _canvas->AddComponent<TextsHolder>();
      holder.texts = GameTexts::Load();
      _texts = &holder.texts;
    }
  }

  // Beneath every panel: a press here (or the space bar) holds the rope.
  void BuildCatcher(UiSystem& uiSystem) {
    // Created before the panels and under the same parent, which is what puts it beneath them: a
    // press reaches it only where no panel or control takes it first. Making it after BuildAll
    // would lay it over the menus.
    SceneObject& o = _scene.CreateObject("TouchCatcher", &_canvas->transform());
    o.AddComponent<RectTransform>().Stretch();
    auto& img = o.AddComponent<Image>();
    // The image is invisible but still a raycast target. It gives the object something for a press
    // to hit, so both the clear colour and the target flag are needed.
    img.color = Color::clear();
    img.raycastTarget = true;
    _parts.touchCatcher = &o.AddComponent<TouchCatcher>();
    auto& relay = o.AddComponent<PointerRelay>();
    relay.catcher = _parts.touchCatcher;
    relay.ads = _links.adManager;
    // Key presses are sent to the same object as touches, so both go through the one relay and
    // hold the rope in the same way.
    uiSystem.keyPressTarget = &o;
  }

  void BuildComponents() {
    // These three come first because nearly everything below needs them. The flow controller is
    // still empty here; BuildTutorial gives it its states once the setup is complete.
    _parts.gameState = &_canvas->AddComponent<GameStateManager>();
    _parts.flow = &_canvas->AddComponent<AnimationController>();
    _parts.ui = &_canvas->AddComponent<UiController>();
    _parts.ui->texts = _texts;
    auto& back = _canvas->AddComponent<BackKey>();
    back.gameState = _parts.gameState;
    back.ads = _links.adManager;
    back.leaderboard = _links.leaderboard;
    SceneObject* quit = &Panel("QuitPanel");
    // The back key and the game controller share this one quit panel, so either can show it and
    // the No button closes it for both.
    back.quitPanel = quit;
    back.watch = _links.watch;
    if (_links.game) _links.game->quitPanel = quit;
    Bind("QuitPanel", "QuitYesButton", [] { Application::Quit(); });
    Bind("QuitPanel", "QuitNoButton", [quit] { quit->SetActive(false); });
    auto& notice = _canvas->AddComponent<StartupNotice>();
    notice.panel = &Panel("NoticePanel");
    notice.message = &In<Text>("NoticePanel", "NoticeText");
    _canvas->AddComponent<IdleDrawRate>().game = _links.game;
    // Where a picture went: at the top, between the back button and the
    // balance, where no menu has a control, and for a moment only.
    auto& pictureNotice = _canvas->AddComponent<StartupNotice>();
    pictureNotice.panel = &Panel("PictureNoticePanel");
    pictureNotice.message = &In<Text>("PictureNoticePanel", "PictureNoticeText");
    pictureNotice.seconds = _root["timings"].FloatIn("pictureNotice", 1.0f, 30.0f);
    // Two notices of the same class live on the canvas. This flag leaves problems found at
    // start-up to the first one, so that they do not appear twice.
    pictureNotice.showsStartupProblems = false;
    // In a run the counter holds the top: the box goes to the foot, over water.
    {
      const DataNode in = _root["pictureNoticeInRun"];
      pictureNotice.clearOf = &Panel("Hud");
      // The three values are an anchor, a pivot and a position, used as the second place for the
      // box when it has to keep clear of the Hud panel.
      pictureNotice.clearPlace = {in["anchor"].asVector2(), in["pivot"].asVector2(), in["pos"].asVector2()};
    }
    auto& shot = _canvas->AddComponent<ScreenshotCapture>();
    shot.canvas = _canvas->GetComponent<Canvas>();
    shot.notice = &pictureNotice;
    shot.texts = _texts;
    _parts.missions = &Panel("MissionsPanel").AddComponent<DailyMissionsUI>();
    _parts.missions->texts = _texts;
    _parts.dailyReward = &Panel("ChestPanel").AddComponent<DailyRewardUi>();
    _parts.dailyReward->texts = _texts;
    _parts.shop = &Panel("ShopPanel").AddComponent<ShopUi>();
    _parts.directorBooth = &_scene.CreateObject("DirectorBooth").AddComponent<DirectorBooth>();

    SceneObject& soundObj = _scene.CreateObject("UiSounds");
    auto& source = soundObj.AddComponent<AudioSource>();
    _parts.sounds = &soundObj.AddComponent<UiSounds>();
    _parts.sounds->game = _links.game;
    _parts.sounds->audioSource = &source;
    // A clip passed in the links is preferred, and the named one from AudioClip::Get stands in
    // when it is null. The same rule holds for the two purchase sounds below.
    _parts.sounds->buttonSfx = _links.buttonClip ? _links.buttonClip : AudioClip::Get("button");
    _parts.sounds->purchaseOkSfx = _links.purchaseOkClip ? _links.purchaseOkClip : AudioClip::Get("purchase_ok");
    _parts.sounds->purchaseErrorSfx =
        _links.purchaseErrorClip ? _links.purchaseErrorClip : AudioClip::Get("purchase_error");

    // The state manager is given its partners last, when each of them exists. The game and
    // settings links may still be null and are passed on as they are.
    GameStateManager& g = *_parts.gameState;
    g.anim = _parts.flow;
    g.directorBooth = _parts.directorBooth;
    g.shopUi = _parts.shop;
    g.dailyRewardUi = _parts.dailyReward;
    g.game = _links.game;
    g.settings = _links.settings;
    g.uiController = _parts.ui;
    g.missionsUI = _parts.missions;
  }

  void BuildFlow() {
    const DataNode t = _root["timings"];
    // Filled in place in _setup, because BuildConsent reads the fade time from here later on as
    // well as the screen flow.
    ScreenFlowTimings& tm = _setup.timings;
    tm.fade = t.FloatIn("fade", 0.01f, 10.0f);
    tm.shopFade = t.FloatIn("shopFade", 0.01f, 10.0f);
    tm.slide = t.Float("slide");
    tm.noThanksDelay = t.FloatIn("noThanksDelay", 0.01f, 10.0f);
    tm.noThanksFade = t.FloatIn("noThanksFade", 0.01f, 10.0f);
    tm.pulse = t.FloatIn("pulse", 0.01f, 10.0f);
    tm.pulseScale = t.FloatIn("pulseScale", 0.1f, 10.0f);
    tm.tutorialFade = t.FloatIn("tutorialFade", 0.01f, 10.0f);
    // The one timing that may be left out of the file; it then counts as 0 and adds no wait. The
    // lower limits of 0.01 on the fades keep their lengths above zero.
    tm.gameOverDelay = t.has("gameOverDelay") ? t.FloatIn("gameOverDelay", 0.0f, 10.0f) : 0.0f;
    // Read even when there is no game to flash for: the keys are in the file either way and have
    // to be read before CheckAllRead.
    const float zapSeconds = t.FloatIn("zapFlash", 0.01f, 5.0f), zapAlpha = t.FloatIn("zapFlashAlpha", 0.0f, 1.0f);
    const float zapReduced = t.FloatIn("zapFlashReducedAlpha", 0.0f, 1.0f);
    if (_links.game) {
      auto& zap = _scene.CreateObject("ZapFlashDriver").AddComponent<ZapFlash>();
      zap.game = _links.game;
      zap.image = Panel("ZapFlash").GetComponent<Image>();
      zap.seconds = zapSeconds;
      zap.peakAlpha = zapAlpha;
      zap.reducedAlpha = zapReduced;
      // Passed as a function and not as a value, so the flash can ask again each time and follow a
      // setting changed during play. Without settings it stays unset.
      if (SavedSettings* settings = _links.settings) zap.reduceMotion = [settings] { return settings->ReduceMotion(); };
    }

    // Visibility of these panels belongs to the screen flow from now on. The components added to
    // some of them in BuildComponents stay in place; hiding an object does not remove them.
    _setup.title = HiddenPanel(Panel("Title"));
    _setup.hud = HiddenPanel(Panel("Hud"));
    _setup.missionHud = HiddenPanel(Panel("MissionHud"));
    _setup.settings = HiddenPanel(Panel("SettingsPanel"));
    _setup.shop = HiddenPanel(Panel("ShopPanel"));
    _setup.gameOver = HiddenPanel(Panel("GameOverPanel"));
    _setup.gameOverRewarded = HiddenPanel(Panel("RewardPanel"));
    _setup.missionFailed = HiddenPanel(Panel("MissionFailedPanel"));
    _setup.missionCompleted = HiddenPanel(Panel("MissionCompletedPanel"));
    _setup.missionBundle = HiddenPanel(Panel("MissionBundlePanel"));
    _setup.dailyReward = HiddenPanel(Panel("ChestPanel"));
    _setup.dailyMissions = HiddenPanel(Panel("MissionsPanel"));
    _setup.startMission = HiddenPanel(Panel("StartMissionPanel"));
    _setup.notificationsPrompt = HiddenPanel(Panel("NotificationsPanel"));
    _setup.gdpr = HiddenPanel(Panel("ConsentPanel"));
    // Over everything while a run stands still in the background.
    SceneObject& pausePanel = Panel("PausePanel");
    // The pause panel is no part of the screen flow, so it goes on the start-up guard's list
    // instead of through HiddenPanel. RunPause sits on an object of its own, which stays active
    // while the panel it shows is hidden.
    _startHidden.push_back(&pausePanel);
    auto& runPause = _scene.CreateObject("RunPause").AddComponent<RunPause>();
    runPause.game = _links.game;
    runPause.panel = &pausePanel;
    // The first entry is spelled as std::pair to fix the element type; the bare braces after it
    // then convert to that type. These buttons go through PanelOf and not HiddenPanel: they stay
    // active, and the CanvasGroup they get lets each be faded apart from the panel around it.
    for (auto [panel, button] : {std::pair{"GameOverPanel", "ContinueButton"},
                                 {"MissionFailedPanel", "ContinueButton"},
                                 {"MissionCompletedPanel", "ContinueButton"},
                                 {"RewardPanel", "LoseItButton"},
                                 {"MissionBundlePanel", "LoseItButton"},
                                 {"ChestPanel", "NoThanksButton"}})
      _setup.secondaryButtons.push_back(PanelOf(ObjIn(panel, button)));
    _setup.balance = &Panel("BalanceDisplay").transform();
    // The tutorial hint joins in BuildTutorial; the graph is made after it.
  }

  void BindHud() {
    UiController& ui = *_parts.ui;
    ui.balanceText = &In<Text>("BalanceDisplay", "BalanceText");
    // Zero is accepted here, unlike in the fade times.
    ui.balanceCountSeconds = _root["timings"].FloatIn("balanceCount", 0.0f, 5.0f);
    ui.distanceText = &In<Text>("Hud", "DistanceText");
    ui.bestDistanceText = &In<Text>("GameOverPanel", "BestDistanceText");
    ui.finalDistance = &In<Text>("GameOverPanel", "FinalDistance");
    ui.gameOverReason = &In<Text>("GameOverPanel", "GameOverReason");
    ui.newBestBadge = &In<Text>("GameOverPanel", "NewBestBadge");
    // The three panels that end a run: one structure, bound alike.
    auto runEnd = [&](UiController::RunEnd which, const char* panel, const std::string& diamondsName) {
      UiController::RunEndPanel& p = ui.runEndPanel(which);
      p.diamonds = &In<Text>(panel, diamondsName);
      // The layout has to follow a naming rule: the object shown when nothing was picked up has
      // the same name with "No" in front, so "DiamondsThisGame" is paired with
      // "NoDiamondsThisGame". Renaming one in the data means renaming the other.
      p.noDiamonds = &ObjIn(panel, "No" + diamondsName);
      p.doubleDiamondsButton = &ObjIn(panel, "DoubleDiamondsButton");
      p.continueLabel = &In<Text>(panel, "ContinueButtonLabel");
    };
    runEnd(UiController::RunEnd::Game, "GameOverPanel", "DiamondsThisGame");
    runEnd(UiController::RunEnd::FailedMission, "MissionFailedPanel", "DiamondsThisFailedMission");
    runEnd(UiController::RunEnd::SuccessfulMission, "MissionCompletedPanel", "DiamondsThisSuccessfulMission");
    ui.attemptCount = &In<Text>("Title", "AttemptCount");
    ui.dailyCountdownTimer = &In<Text>("Title", "DailyCountdownTimer");
    ui.sounds = _parts.sounds;
    ui.best = _links.best;
    ui.game = _links.game;
    ui.settings = _links.settings;
    ui.fillProgress = &In<Image>("GameOverPanel", "FillProgressBarFill");
    ui.fillProgressText = &In<Text>("GameOverPanel", "FillProgressText");
    ui.progressDisplay = &ObjIn("GameOverPanel", "ProgressDisplay");
    ui.gameState = _parts.gameState;
  }

  // The hint stands in the world near the player's start, above the course.
  void BuildTutorial() {
    const DataNode t = _root["tutorial"];
    SceneObject& holder = _scene.CreateObject("Tutorial");
    // The offset is added to the anchor from the links, so the hint follows a changed start
    // position without an edit to the data.
    holder.transform().SetPosition(_links.tutorialAnchor + t["offset"].asVector3());
    SceneObject& hint = _scene.CreateObject("TutorialHint", &holder.transform());
    auto& text = hint.AddComponent<WorldText>();
    text.fontSize = t.FloatIn("fontSize", 0.01f, 100.0f);
    text.color = t["colour"].asColor();
    text.SetText(_texts->holdToSwing);
    _parts.tutorial = &hint.AddComponent<Tutorial>();
    _parts.tutorial->holdText = _texts->holdToSwing;
    _parts.tutorial->releaseText = _texts->releaseToDrop;
    _parts.tutorial->tutText = &text;
    _parts.tutorial->game = _links.game;

    // Two objects serve two purposes. The holder stands for the tutorial as a whole and has just a
    // root, with its fade functions left empty; the hint below it carries the fade.
    ScreenPanel h;
    h.root = &holder;
    _setup.tutorial = h;
    ScreenPanel p;
    p.root = &hint;
    WorldText* w = &text;
    // World text has no CanvasGroup, so the fade reads and writes the alpha of the text colour
    // directly. The flow sees the same getAlpha and setAlpha as for a panel.
    p.getAlpha = [w] { return w->color.a; };
    p.setAlpha = [w](float a) { w->color.a = a; };
    p.setAlpha(0);
    // The hint is transparent already, but it is still active until the start-up guard puts it
    // away.
    _startHidden.push_back(&hint);
    _setup.tutorialHint = p;
    Tutorial* tut = _parts.tutorial;
    GameController* game = _links.game;
    // The pointers are copied into the function because it is called long after the builder has
    // gone. The game may be null and is handed on without a check.
    _setup.resetTutorial = [tut, game] { tut->ResetTutorial(game); };

    // The flow is built here and not in BuildFlow because the tutorial entries were the last ones
    // missing from _setup. A panel or timing meant for the flow has to be set before this call.
    BuildScreenFlow(*_parts.flow, *_parts.gameState, _setup);
  }

  // Turns a laid-out button into a sliding switch. Its parts are found by suffix: "SoundToggle"
  // needs children named "SoundToggleHandle" and "SoundToggleOff", and the object itself must have
  // a Button. What a switch changes is up to the caller, who adds to toggleCallback on the
  // returned controller.
  ToggleController& MakeToggle(std::string_view panel, std::string_view name) {
    SceneObject& o = ObjIn(panel, name);
    const DataNode cfg = _root["toggle"];
    auto& t = o.AddComponent<ToggleController>();
    t.toggle = o.GetComponent<RectTransform>();
    t.handleTransform = &_layout.Require<RectTransform>(o, std::string(name) + "Handle");
    t.toggleBgImageOff = &_layout.Require<Image>(o, std::string(name) + "Off");
    t.handleOffset = cfg.Float("handleOffset");
    t.speed = cfg.FloatIn("speed", 0.01f, 100.0f);
    ToggleController* tp = &t;
    // A tap goes first to the click sound and then to Switching. The callbacks are not bound to
    // the button itself, so they depend on the controller to run them.
    Bind(*o.GetComponent<Button>(), [tp] { tp->Switching(); });
    return t;
  }

  void BuildConsent() {
    SceneObject& panel = Panel("ConsentPanel");
    auto& gdpr = panel.AddComponent<GdprUi>();
    _parts.gdpr = &gdpr;
    gdpr.settings = _links.settings;
    gdpr.services = _links.services;
    gdpr.gameState = _parts.gameState;
    ToggleController& accept = MakeToggle("ConsentPanel", "AcceptToggle");
    gdpr.acceptToggle = &accept;
    GdprUi* g = &gdpr;
    accept.toggleCallback.push_back([g] { g->OnToggleAccept(); });

    // "PlayEnabled": the play button takes taps and shows at full strength.
    SceneObject& play = ObjIn("ConsentPanel", "PlayButton");
    Button* button = play.GetComponent<Button>();
    CanvasGroup* group = play.GetComponent<CanvasGroup>();
    // The group is needed for the dimming below; it fades the button's label together with its
    // background.
    if (!group) group = &play.AddComponent<CanvasGroup>();
    auto& anim = play.AddComponent<AnimationController>();
    const int enabled = anim.AddBool("PlayEnabled");
    AnimLayer& l = anim.AddLayer("Base");
    const float f = _setup.timings.fade;
    const float dim = _root["consent"].FloatIn("disabledPlayAlpha", 0, 1);
    // The fade starts from the alpha of the moment, so ticking and unticking quickly never makes
    // the button jump. With a fade of 0.4 s and a dim level of 0.4, a button at full strength is
    // at 0.7 after 0.2 s. Taps are refused from the moment the state is entered, not when the fade
    // ends.
    anim.AddState(l, "Disabled", f)
        .OnEnter([button] { button->interactable = false; })
        .TweenFromCurrent([group] { return group->alpha; }, dim, Curve::Linear(0, 0, f, 1),
                          [group](float a) { group->alpha = a; });
    anim.AddState(l, "Enabled", f)
        .OnEnter([button] { button->interactable = true; })
        .TweenFromCurrent([group] { return group->alpha; }, 1.0f, Curve::Linear(0, 0, f, 1),
                          [group](float a) { group->alpha = a; });
    anim.AddTransition(l, "Disabled", "Enabled").When(enabled);
    anim.AddTransition(l, "Enabled", "Disabled").WhenNot(enabled);
    // The disabled look is also set by hand, so the button is dim and dead before the controller
    // has run at all. The fade into Disabled then has nothing left to change.
    button->interactable = false;
    group->alpha = dim;
    gdpr.anim = &anim;
    Bind(*button, [g] { g->OnPlayClicked(); });
  }

  // Each switch is made by MakeToggle and then given the one call that applies its setting. The
  // callbacks are added after creation, so building the switches does not run them from here.
  void BuildSettings() {
    SceneObject& panel = Panel("SettingsPanel");
    auto& s = panel.AddComponent<SettingsUi>();
    _parts.settingsUi = &s;
    s.linkFailedText = _texts->linkFailed;
    s.settings = _links.settings;
    s.soundToggle = &MakeToggle("SettingsPanel", "SoundToggle");
    s.musicToggle = &MakeToggle("SettingsPanel", "MusicToggle");
    s.remindersToggle = &MakeToggle("SettingsPanel", "RemindersToggle");
    s.ghostToggle = &MakeToggle("SettingsPanel", "GhostToggle");
    s.reduceMotionToggle = &MakeToggle("SettingsPanel", "ReduceMotionToggle");
    s.notifications = _links.notifications;
    SettingsUi* sp = &s;
    s.soundToggle->toggleCallback.push_back([sp] { sp->OnToggleSound(); });
    s.musicToggle->toggleCallback.push_back([sp] { sp->OnToggleMusic(); });
    s.remindersToggle->toggleCallback.push_back([sp] { sp->OnToggleReminders(); });
    s.ghostToggle->toggleCallback.push_back([sp] { sp->OnToggleGhost(); });
    s.reduceMotionToggle->toggleCallback.push_back([sp] { sp->OnToggleReduceMotion(); });
    Bind("SettingsPanel", "WithdrawConsentButton", [sp] { sp->OnWithdrawConsent(); });
    s.linkMessage = &In<Text>("SettingsPanel", "LinkMessage");
    // Links are data driven: an entry names a button inside the settings panel and the address it
    // opens. A new link needs an entry and a matching button but no code; an entry whose button is
    // not found fails at Require.
    _root["links"].ForEach([&](const DataNode& link, size_t) {
      std::string url = link.String("url");
      // The address is captured as a string of its own, because the data document is destroyed
      // together with the builder.
      Bind(_layout.Require<Button>(panel, link.String("button")), [sp, url] { sp->OnSocialLinkPressed(url); });
    });
  }

  // One tile per catalogue item, in catalogue order, on swipeable pages of
  // columns x rows. A page is a video page when most of its items unlock
  // with ad views: the button area then shows the hint instead of the buttons.
  // A tile's picture (drawn from its model) or a dark silhouette under a
  // lock, its name, the worn item's check mark and the ad-unlock badge.
  void BuildTileParts(SceneObject& tileObj, AssetTile& tile, const DataNode& t, Vector2 size, const std::string& name,
                      bool adUnlock) {
    // Sizes are shares of the tile, so a changed tile size scales its contents. The picture is a
    // square based on the height: a tile 200 high gets a picture of 128 by 128, centred 20 above
    // the middle to leave room for the label.
    const Vector2 picSize{size.y * 0.64f, size.y * 0.64f};
    SceneObject& pic = _scene.CreateObject(tileObj.name + "Icon", &tileObj.transform());
    pic.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, size.y * 0.1f}, picSize);
    auto& raw = pic.AddComponent<RawImage>();
    // Nothing laid on top of the tile takes presses. The flag is cleared on each part in this
    // method so that a tap anywhere on the tile reaches the tile's own button.
    raw.raycastTarget = false;
    tile.assetImage = &raw;
    SceneObject& lockedPic = _scene.CreateObject(tileObj.name + "Locked", &tileObj.transform());
    lockedPic.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, size.y * 0.1f}, {size.x * 0.5f, size.y * 0.5f});
    auto& lockedImg = lockedPic.AddComponent<Image>();
    lockedImg.preserveAspect = true;
    lockedImg.color = _layout.ColourOf(t["lockedPictureColour"]);
    lockedImg.raycastTarget = false;
    tile.lockedImage = &lockedImg;
    SceneObject& padlock = _scene.CreateObject(tileObj.name + "Padlock", &lockedPic.transform());
    // The padlock is a child of the silhouette, so showing or hiding the locked picture takes the
    // padlock with it and the tile needs just one pointer for both.
    padlock.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, -size.y * 0.04f}, {size.x * 0.26f, size.y * 0.26f});
    auto& padlockImg = padlock.AddComponent<Image>();
    padlockImg.sprite = _sprites.Get("lock");
    padlockImg.preserveAspect = true;
    padlockImg.color = _layout.ColourOf(t["textColour"]);
    padlockImg.raycastTarget = false;

    SceneObject& label = _scene.CreateObject(tileObj.name + "Label", &tileObj.transform());
    // Anchored to the bottom edge, with the width 12 units less than the tile's so that a long
    // name keeps a margin of 6 on either side.
    label.AddComponent<RectTransform>().Place({0.5f, 0}, {0, size.y * 0.13f}, {size.x - 12, size.y * 0.22f});
    auto& text = label.AddComponent<Text>();
    text.text = name;
    text.fontSize = t.Float("fontSize");
    text.color = _layout.ColourOf(t["textColour"]);
    text.raycastTarget = false;

    // The worn item's check mark.
    SceneObject& mark = _scene.CreateObject(tileObj.name + "Worn", &tileObj.transform());
    mark.AddComponent<RectTransform>().Place({0, 1}, {size.x * 0.16f, -size.y * 0.16f},
                                             {size.x * 0.22f, size.y * 0.22f});
    auto& markBg = mark.AddComponent<Image>();
    markBg.sprite = _sprites.Get("circle");
    markBg.color = _layout.ColourOf(t["wornMarkColour"]);
    markBg.raycastTarget = false;
    SceneObject& tick = _scene.CreateObject(tileObj.name + "WornTick", &mark.transform());
    // The tick hangs under its round background, inset by 8, and the tile keeps a pointer to the
    // background alone; switching that on or off covers both.
    tick.AddComponent<RectTransform>().Stretch(8);
    auto& tickImg = tick.AddComponent<Image>();
    tickImg.sprite = _sprites.Get("check");
    tickImg.raycastTarget = false;
    tile.wornMark = &mark;

    // The ad-unlock badge: views so far of those needed ("0/3") while the item waits.
    SceneObject& badge = _scene.CreateObject(tileObj.name + "AdBadge", &tileObj.transform());
    badge.AddComponent<RectTransform>().Place({1, 1}, {-size.x * 0.2f, -size.y * 0.12f},
                                              {size.x * 0.34f, size.y * 0.2f});
    auto& badgeImg = badge.AddComponent<Image>();
    badgeImg.sprite = _sprites.Get("pill");
    badgeImg.type = Image::Type::Sliced;
    badgeImg.color = _layout.ColourOf(t["badgeColour"]);
    badgeImg.raycastTarget = false;
    SceneObject& count = _scene.CreateObject(tileObj.name + "AdCount", &badge.transform());
    count.AddComponent<RectTransform>().Stretch();
    auto& countText = count.AddComponent<Text>();
    // A starting text only. The tile keeps the pointer to it in unlockByAdsCount for the real
    // numbers.
    countText.text = "0/3";
    countText.fontSize = t.Float("fontSize");
    countText.raycastTarget = false;
    // Items that are not unlocked by ad views still get a badge object, but a hidden one, so the
    // tile's two badge pointers are set in either case.
    badge.SetActive(adUnlock);
    tile.unlockByAdsSignboard = &badge;
    tile.unlockByAdsCount = &countText;
  }

  // The page dots, under the tiles.
  void BuildPageDots(SceneObject& tabObj, PagedScroll& scroll, const DataNode& t, const char* prefix, size_t pages) {
    // The row is made beside the tab and not inside it: BuildTiles puts a RectMask on the tab,
    // which would cut off dots placed below its edge.
    SceneObject& row =
        _scene.CreateObject(Str(prefix, "PageDots"), &tabObj.transform().parent()->gameObject().transform());
    const RectTransform* tabRect = tabObj.GetComponent<RectTransform>();
    const float dot = t.FloatIn("pageDotSize", 4, 100);
    // The tab's position is taken as its centre, measured from the parent's centre. A tab at y 0
    // that is 800 high, with dots of 20, puts the row at 0 - (400 + 30) = -430. Three pages make
    // it 180 wide, three dot widths for each page.
    row.AddComponent<RectTransform>().Place(
        {0.5f, 0.5f}, tabRect->anchoredPosition - Vector2{0, tabRect->sizeDelta.y * 0.5f + dot * 1.5f},
        {dot * 3 * static_cast<float>(pages), dot * 2});
    auto& dots = row.AddComponent<PageDots>();
    dots.pages = &scroll;
    dots.current = _layout.ColourOf(t["pageDotColour"]);
    // The dots of the other pages are the same colour at three tenths of its alpha, so the data
    // holds one colour for both.
    dots.other = dots.current;
    dots.other.a *= 0.3f;
    for (size_t i = 0; i < pages; ++i) {
      SceneObject& d = _scene.CreateObject(Str(prefix, "PageDot", i + 1), &row.transform());
      // Centres the dots on the row at steps of three dot widths. Three dots of size 20 land at
      // -60, 0 and 60; four land at -90, -30, 30 and 90. The casts to float come before the
      // subtraction, since i and pages are unsigned and would wrap for the dots on the left.
      d.AddComponent<RectTransform>().Place(
          {0.5f, 0.5f}, {(static_cast<float>(i) - (static_cast<float>(pages) - 1) * 0.5f) * dot * 3, 0}, {dot, dot});
      auto& img = d.AddComponent<Image>();
      img.sprite = _sprites.Get("circle");
      img.raycastTarget = false;
      dots.dots.push_back(&img);
    }
  }

  // Shared by outfits and backpacks, whose item types both offer ItemName, UnlockMode and
  // UnlockOptions. The result has one entry per page, in page order. An empty list gives no pages,
  // an empty result and a row without dots.
  template <class Item>
  std::vector<ShopUi::PageButtonMode> BuildTiles(std::string_view tab, std::string_view contentName, const char* prefix,
                                                 bool outfits, const std::vector<Item>& items) {
    const DataNode t = _root["tiles"];
    const int columns = t.IntIn("columns", 1, 10), rows = t.IntIn("rows", 1, 10);
    const Vector2 size = t["size"].asVector2(), gap = t["spacing"].asVector2();
    const Color owned = _layout.ColourOf(t["colour"]), locked = _layout.ColourOf(t["lockedColour"]),
                worn = _layout.ColourOf(t["wornColour"]), silhouette = _layout.ColourOf(t["silhouetteColour"]);
    SceneObject& tabObj = ObjIn("ShopPanel", tab);
    // The mask hides the pages that lie outside the tab while PagedScroll moves the content.
    tabObj.AddComponent<RectMask>();
    auto& scroll = tabObj.AddComponent<PagedScroll>();
    SceneObject& content = _layout.Require(tabObj, contentName);
    scroll.content = content.GetComponent<RectTransform>();
    // Both factors are at least 1 by the limits above, so the division and remainder by perPage in
    // the loop are always defined.
    const size_t perPage = static_cast<size_t>(columns * rows);
    std::vector<ShopUi::PageButtonMode> modes;
    SceneObject* page = nullptr;
    size_t adItems = 0, pageItems = 0;
    // Records the mode of the page just filled and resets the counts. It needs a strict majority:
    // 5 ad items of 9 give 10 > 9 and a video page, while 3 of 6 give 6 > 6, which is false, and
    // an earn page. The call before the first page finds no items and records nothing.
    auto closePage = [&] {
      if (pageItems > 0)
        modes.push_back(adItems * 2 > pageItems ? ShopUi::PageButtonMode::UnlockByWatchingAds
                                                : ShopUi::PageButtonMode::EarnButtons);
      adItems = pageItems = 0;
    };
    for (size_t i = 0; i < items.size(); ++i) {
      if (i % perPage == 0) {
        closePage();
        page = &_scene.CreateObject(Str(prefix, "Page", i / perPage + 1), &content.transform());
        page->AddComponent<RectTransform>().Stretch();
      }
      const bool adUnlock = items[i].UnlockMode == Item::UnlockOptions::UnlockWithAdViews;
      ++pageItems;
      adItems += adUnlock ? 1 : 0;
      const int slot = static_cast<int>(i % perPage);
      // Places slots row by row from the top left, centred on the page; the spacing runs from
      // centre to centre. With 3 columns, 2 rows and a spacing of 200 by 220, slot 0 is at (-200,
      // 110) and slot 5 at (200, -110). The whole-number division slot / columns is intended: it
      // gives the row.
      const float x = (slot % columns - (columns - 1) * 0.5f) * gap.x;
      const float y = ((rows - 1) * 0.5f - slot / columns) * gap.y;
      // Numbers start at 1 and run on over the pages, so with six tiles to a page the second page
      // begins with tile 7.
      SceneObject& tileObj = _scene.CreateObject(Str(prefix, "Tile", i + 1), &page->transform());
      tileObj.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {x, y}, size);
      auto& img = tileObj.AddComponent<Image>();
      img.sprite = _sprites.Get("rounded");
      img.type = Image::Type::Sliced;
      img.color = owned;
      auto& tile = tileObj.AddComponent<AssetTile>();
      // The three states share one background shape and are told apart by colour alone. AssetTile
      // still has a sprite for each, so all three must be set.
      tile.unlockedBgSprite = tile.lockedBgSprite = tile.currentBgSprite = img.sprite;
      tile.unlockedBgColor = owned;
      tile.lockedBgColor = locked;
      tile.currentBgColor = worn;
      tile.silhouetteColor = silhouette;
      tile.characterLockedImage = _sprites.Get("person");
      tile.backpackLockedImage = _sprites.Get("bag");
      tileObj.AddComponent<Button>().targetGraphic = &img;
      AssetTile* tp = &tile;
      // One tile class serves both tabs; the flag captured here picks which of its two click
      // methods a tap runs.
      Bind(*tileObj.GetComponent<Button>(), [tp, outfits] {
        if (outfits)
          tp->OnClickCostume();
        else
          tp->OnClickBackpack();
      });
      // Kept for later, because the shake's strength and shape are not read until BindButtons.
      _tileShakes.push_back(&tileObj);

      BuildTileParts(tileObj, tile, t, size, items[i].ItemName, adUnlock);
    }
    // The loop closes a page when the next one begins, so the last page has to be closed here.
    // Without this it would have no mode, and the dots, counted from modes.size(), would be one
    // short.
    closePage();
    BuildPageDots(tabObj, scroll, t, prefix, modes.size());
    return modes;
  }

  void BuildShopTiles() {
    const ShopInventory* inv = _links.settings ? _links.settings->shopInventory : nullptr;
    // Without settings or an inventory the shop keeps its tabs but gets no tiles, and the list of
    // tiles to shake stays empty.
    if (!inv) return;
    ShopUi& shop = *_parts.shop;
    shop.costumePages = BuildTiles("Tab1", "CostumeTileContent", "Outfit", true, inv->costumes);
    shop.backpackPages = BuildTiles("Tab2", "BackpackTileContent", "Backpack", false, inv->backpacks);
    shop.costumeTileContent = &ObjIn("ShopPanel", "CostumeTileContent");
    shop.backpackTileContent = &ObjIn("ShopPanel", "BackpackTileContent");
  }

  // The room's pictures: a raw image in each avatar window, cropped to where
  // it sits on the screen; the shop's turns the avatar on a drag.
  RawImage& RoomWindow(std::string_view panel, std::string_view view) {
    // The picture goes on a child inset from the window's edge, so the window's own frame stays
    // visible around it. The caller gets the image back and decides whether it takes presses.
    SceneObject& window = ObjIn(panel, view);
    SceneObject& o = _scene.CreateObject(window.name + "Room", &window.transform());
    o.AddComponent<RectTransform>().Stretch(_root["room"].FloatIn("windowInset", 0, 100));
    auto& raw = o.AddComponent<RawImage>();
    o.AddComponent<CharacterView>().image = &raw;
    return raw;
  }

  // The chest opens on a tap, or on declining the upgrade; the reminder prompt beside it.
  void BindChest(GameController* game) {
    // The game may be null here. The chest is handed it as it is, while the two notification
    // buttons test for it on each press and otherwise do no more than click.
    DailyRewardUi* chest = _parts.dailyReward;
    chest->game = game;
    chest->adManager = _links.adManager;
    chest->settings = _links.settings;
    chest->chestTitle = &In<Text>("ChestPanel", "ChestTitle");
    chest->noThanksButton = &In<Text>("ChestPanel", "NoThanksButtonLabel");
    chest->upgradeToEpicButton = &ObjIn("ChestPanel", "UpgradeToEpicButton");
    chest->upgradeToLegendaryButton = &ObjIn("ChestPanel", "UpgradeToLegendaryButton");
    chest->chestImage = &In<Image>("ChestPanel", "ChestButtonIcon");
    chest->prizeInRoom = true;
    chest->closedChestSprite = _sprites.Get("chest");
    chest->openChestSprite = _sprites.Get("chest_open");
    chest->tapToOpen = &ObjIn("ChestPanel", "TapToOpen");
    chest->noThanksButtonObject = &ObjIn("ChestPanel", "NoThanksButton");
    chest->prizeImage = &In<Image>("ChestPanel", "ChestPrize");
    chest->diamondPrizeSprite = _sprites.Get("diamond");
    chest->outfitPrizeSprite = _sprites.Get("person");
    chest->backpackPrizeSprite = _sprites.Get("pack");
    Bind("ChestPanel", "ChestButton", [chest] { chest->OnTapDailyRewardChest(); });
    Bind("ChestPanel", "NoThanksButton", [chest] { chest->OnDeclineButtonClicked(); });
    Bind("ChestPanel", "UpgradeToEpicButton", [chest] { chest->OnUpgradeToEpicClicked(); });
    Bind("ChestPanel", "UpgradeToLegendaryButton", [chest] { chest->OnUpgradeToLegendaryClicked(); });
    auto& prompt = Panel("NotificationsPanel").AddComponent<PushNotificationsPopup>();
    prompt.countdown = &In<Text>("NotificationsPanel", "NotificationCountdown");
    prompt.settings = _links.settings;
    Bind("NotificationsPanel", "NotifyMeButton", [game] {
      if (game) game->UserRequestNotification();
    });
    Bind("NotificationsPanel", "NotNowButton", [game] {
      if (game) game->UserDismissesNotificationsRequest();
    });
  }

  // The shake of every widget whose refusals shake it, and what keeps pulsing.
  void AddShakesAndPulses(float amp, float len, const std::vector<float>& wobble) {
    // Besides adding the motion, this stores the controllers and positions that WireGame passes to
    // the game, so it has to run before that. The same strength, length and wobble are used for
    // every widget, which makes a refusal look alike everywhere.
    _parts.claim2XMain = &AddShake(ObjIn("GameOverPanel", "DoubleDiamondsButton"), amp, len, wobble);
    _parts.claim2XMissions = &AddShake(ObjIn("MissionFailedPanel", "DoubleDiamondsButton"), amp, len, wobble);
    _parts.claim2XPosition = &In<RectTransform>("GameOverPanel", "DoubleDiamondsButton");
    _parts.claim2XMissionPosition = &In<RectTransform>("MissionFailedPanel", "DoubleDiamondsButton");
    _parts.claimBundlePosition = &In<RectTransform>("MissionBundlePanel", "ClaimBundleButton");

    // Widgets whose refusals shake them.
    for (auto [panel, widget] : {std::pair{"MissionCompletedPanel", "DoubleDiamondsButton"}})
      AddShake(ObjIn(panel, widget), amp, len, wobble);
    DailyMissionsUI& missions = *_parts.missions;
    missions.easyButtonAnimator = &AddShake(ObjIn("MissionsPanel", "EasyMissionButton"), amp, len, wobble);
    missions.mediumButtonAnimator = &AddShake(ObjIn("MissionsPanel", "MediumMissionButton"), amp, len, wobble);
    missions.hardButtonAnimator = &AddShake(ObjIn("MissionsPanel", "HardMissionButton"), amp, len, wobble);
    missions.replenishButtonAnimator = &AddShake(ObjIn("MissionsPanel", "ReplenishLivesButton"), amp, len, wobble);
    missions.livesIndicatorAnim = &AddShake(ObjIn("MissionsPanel", "LivesCounter"), amp, len, wobble);
    // The replenish button both shakes and pulses, so the pulse is added as a second layer to the
    // controller that AddShake has just made.
    AddPulse(*missions.replenishButtonAnimator, ObjIn("MissionsPanel", "ReplenishLivesButton"), _root["pulse"]);
    ShopUi& shop = *_parts.shop;
    shop.unlockCostumeButtonAnimator = &AddShake(ObjIn("ShopPanel", "UnlockRandomOutfitButton"), amp, len, wobble);
    shop.unlockBackpackButtonAnimator = &AddShake(ObjIn("ShopPanel", "UnlockRandomBackpackButton"), amp, len, wobble);
    shop.earn250CostumeButtonAnimator = &AddShake(ObjIn("ShopPanel", "EarnOutfitDiamondsButton"), amp, len, wobble);
    shop.earn250BackpackButtonAnimator = &AddShake(ObjIn("ShopPanel", "EarnBackpackDiamondsButton"), amp, len, wobble);
    for (SceneObject* tile : _tileShakes) AddShake(*tile, amp, len, wobble);
    // What keeps pulsing whenever it shows: the chest on offer, the prizes to
    // claim, and a new best.
    for (auto [panel, widget] : {std::pair{"ChestPanel", "ChestButton"},
                                 {"RewardPanel", "ClaimOutfitButton"},
                                 {"MissionBundlePanel", "ClaimBundleButton"},
                                 {"GameOverPanel", "NewBestBadge"}}) {
      SceneObject& o = ObjIn(panel, widget);
      // A controller already on the object is reused, so that the pulse does not end up on a
      // second one beside it.
      auto* anim = o.GetComponent<AnimationController>();
      if (!anim) anim = &o.AddComponent<AnimationController>();
      AddPulse(*anim, o, _root["pulse"]);
      auto& pulse = o.AddComponent<PulsingButton>();
      pulse.anim = anim;
      // Added to a live button, its enable came before it knew its controller.
      if (pulse.isActiveAndEnabled()) pulse.OnEnable();
    }
  }

  void BindButtons() {
    GameStateManager* g = _parts.gameState;
    GameController* game = _links.game;
    const DataNode shake = _root["shake"];
    const float amp = shake.Float("amplitude"), len = shake.FloatIn("length", 0.05f, 10.0f);
    std::vector<float> wobble;
    // At least one swing is required; with none, the shake's curve would hold only its two zero
    // ends and the widget would not move.
    shake["wobble"].RequireSize(1, 16);
    shake["wobble"].ForEach([&](const DataNode& n, size_t) { wobble.push_back(n.asFloat()); });

    Bind("Title", "SettingsButton", [g] { g->OnSettingsButtonPressed(); });
    Bind("Title", "ShopButton", [g] { g->OnShopButtonPressed(); });
    // Without a game the button still works, going straight to the missions screen through the
    // state manager.
    Bind("Title", "MissionsButton", [game, g] {
      if (game)
        game->OnMissionsButtonPressed();
      else
        g->GoToDailyMissions();
    });
    BindLeaderboard();

    BindShop();
    BindMissions();

    // One listener for five panels. It does not say which panel was left; the state manager is the
    // one to work out where back leads.
    for (const char* panel : {"StartMissionPanel", "ChestPanel", "MissionsPanel", "SettingsPanel", "ShopPanel"})
      Bind(panel, "BackButton", [g] { g->OnBackButtonPressed(); });

    Bind("RewardPanel", "ClaimOutfitButton", [game] {
      if (game) game->OnClaimRewardOutfitClicked();
    });
    Bind("MissionBundlePanel", "ClaimBundleButton", [game] {
      if (game) game->OnClaimMissionRewardClicked();
    });
    Bind("RewardPanel", "LoseItButton", [game] {
      if (game) game->OnLoseItClicked();
    });
    Bind("MissionBundlePanel", "LoseItButton", [game] {
      if (game) game->OnLoseMissionBundleClicked();
    });

    BindChest(game);
    // WATCH plays the run just played again, where there is one to watch.
    for (const char* panel : {"GameOverPanel", "MissionFailedPanel"}) {
      // Tested once while building and not on each press: with no watch link the button is hidden
      // for good instead of being left there with nothing to do.
      if (RunWatch* watch = _links.watch)
        Bind(panel, "WatchButton", [watch] { watch->Watch(); });
      else
        ObjIn(panel, "WatchButton").SetActive(false);
    }
    // Taking the run's diamonds leaves every game-over panel the same way;
    // doubling them plays its own click or error sound.
    for (const char* panel : {"GameOverPanel", "MissionFailedPanel", "MissionCompletedPanel"}) {
      Bind(panel, "ContinueButton", [game] {
        if (game) game->Claim1xDiamonds();
      });
      Bind(
          panel, "DoubleDiamondsButton",
          [game] {
            if (game) game->Claim2xDiamonds();
          },
          /*clickSound=*/false);
    }
    BuildAdCard();
    BuildFlurry();
    // What is built showing but must not be there when the game starts (the
    // pause panel, the tutorial's hint) is put away at creation.
    // Its object wakes only once the lists are set.
    SceneObject& guardObj = _scene.CreateObject("StartupGuard", &_canvas->transform());
    guardObj.SetActive(false);
    // The guard gets a copy of the list, so an object added to _startHidden after this line would
    // not be put away. BuildFlow and BuildTutorial, which fill it, have both run by now.
    guardObj.AddComponent<StartupActiveStateGuard>().ShouldBeInactive = _startHidden;
    guardObj.SetActive(true);
    // One rule for every ad button: its video mark shows only while an ad
    // can be shown (a press without one shakes the button or says so).
    if (_links.adManager) {
      // Without an ad manager this component is not made and the marks stay as the layout shows
      // them. The marks are found by adding "Icon" to the button's name, as in
      // "ClaimOutfitButtonIcon", so the layout must keep to that pattern.
      auto& marks = _canvas->AddComponent<DisableIfNoRewardAd>();
      marks.adManager = _links.adManager;
      for (auto [panel, button] : {std::pair{"GameOverPanel", "DoubleDiamondsButton"},
                                   {"MissionFailedPanel", "DoubleDiamondsButton"},
                                   {"MissionCompletedPanel", "DoubleDiamondsButton"},
                                   {"RewardPanel", "ClaimOutfitButton"},
                                   {"ChestPanel", "UpgradeToEpicButton"},
                                   {"ChestPanel", "UpgradeToLegendaryButton"},
                                   {"MissionsPanel", "ReplenishLivesButton"},
                                   {"ShopPanel", "EarnOutfitDiamondsButton"},
                                   {"ShopPanel", "EarnBackpackDiamondsButton"}})
        marks.disableIfRewardUnAvailable.push_back(&ObjIn(panel, std::string(button) + "Icon"));
    }
    AddShakesAndPulses(amp, len, wobble);
  }

  // The board over everything: RANKS opens it, its back button and Escape close it.
  void BindLeaderboard() {
    LeaderboardManager* lb = _links.leaderboard;
    const DataNode d = _root["leaderboardRows"];
    SceneObject& rowsArea = ObjIn("LeaderboardPanel", "LeaderboardRows");
    // The row settings are read before the test for a leaderboard, so that their keys count as
    // read in a game without one too.
    const Color rowColour = _layout.ColourOf(d["colour"]), playerColour = _layout.ColourOf(d["playerColour"]);
    const int count = d.IntIn("count", 1, 50);
    const float h = d.FloatIn("height", 20, 400), font = d.FloatIn("fontSize", 8, 200);
    if (lb) {
      lb->panel = &Panel("LeaderboardPanel");
      lb->status = &In<Text>("LeaderboardPanel", "LeaderboardStatus");
      lb->rowColour = rowColour;
      lb->playerRowColour = playerColour;
      for (int i = 0; i < count; ++i) {
        LeaderboardManager::Row row;
        SceneObject& o = _scene.CreateObject(Str("LeaderboardRow", i + 1), &rowsArea.transform());
        // Rows hang from the top of the area, with row i centred at h * (i + 0.5) below it. With a
        // height of 100 the centres are at -50, -150 and so on, and each row is drawn 88 high,
        // which leaves a gap of 12 between neighbours.
        o.AddComponent<RectTransform>().Place({0.5f, 1}, {0, -h * (static_cast<float>(i) + 0.5f)}, {960, h - 12});
        auto& bg = o.AddComponent<Image>();
        bg.sprite = _sprites.Get("rounded");
        bg.type = Image::Type::Sliced;
        bg.raycastTarget = false;
        row.root = &o;
        row.background = &bg;
        // Makes one text column. x is its left edge within the row, while Place wants the centre,
        // hence x + w / 2: the rank column starts at 20, is 90 wide and is centred at 65. Columns
        // have fixed widths in a row of 960, so widening one means moving those after it.
        auto cell = [&](const char* name, float x, float w, TextAlignment align) {
          SceneObject& c = _scene.CreateObject(Str(o.name, name), &o.transform());
          c.AddComponent<RectTransform>().Place({0, 0.5f}, {x + w * 0.5f, 0}, {w, h - 20});
          auto& t = c.AddComponent<Text>();
          t.fontSize = font;
          t.alignment = align;
          t.raycastTarget = false;
          t.shrinkToFit = true;
          return &t;
        };
        row.rank = cell("Rank", 20, 90, TextAlignment::MiddleCenter);
        row.name = cell("Name", 130, 440, TextAlignment::MiddleLeft);
        row.score = cell("Score", 580, 170, TextAlignment::MiddleRight);
        row.date = cell("Date", 770, 170, TextAlignment::MiddleRight);
        row.date->fontSize = font * 0.6f;
        // WATCH in the date's place, on world rows only.
        SceneObject& w = _scene.CreateObject(Str(o.name, "Watch"), &o.transform());
        // Covers the same stretch as the date column: centred at 855 and 170 wide, it runs from
        // 770 to 940. The two are meant to take turns, so a change to one needs the same change to
        // the other.
        w.AddComponent<RectTransform>().Place({0, 0.5f}, {855, 0}, {170, h - 28});
        auto& wImg = w.AddComponent<Image>();
        wImg.sprite = _sprites.Get("rounded");
        wImg.type = Image::Type::Sliced;
        wImg.color = playerColour;
        auto& wButton = w.AddComponent<Button>();
        wButton.targetGraphic = &wImg;
        SceneObject& wLabel = _scene.CreateObject(Str(o.name, "WatchLabel"), &w.transform());
        wLabel.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {150, h - 40});
        auto& wText = wLabel.AddComponent<Text>();
        wText.fontSize = font * 0.6f;
        wText.alignment = TextAlignment::MiddleCenter;
        wText.raycastTarget = false;
        wText.shrinkToFit = true;
        // Set once here from the leaderboard's own texts and not from _texts, so lb->texts must be
        // in place before the screens are built.
        wText.SetText(GameTexts::Or(lb->texts).watch);
        const size_t index = static_cast<size_t>(i);
        // The listener knows the row's place on the board and not the entry shown in it, so the
        // leaderboard has to match the index to whatever that row holds when it is pressed.
        Bind(wButton, [lb, index] { lb->Watch(index); });
        // Starts hidden, with the date column in view.
        w.SetActive(false);
        row.watch = &w;
        lb->rows.push_back(row);
      }
      lb->caption = &In<Text>("LeaderboardPanel", "LeaderboardCaption");
      lb->webButton = &ObjIn("LeaderboardPanel", "LeaderboardWebButton");
    }
    GameController* game = _links.game;
    // The game takes the press when there is one; the board is opened directly only without it.
    // With neither, the button just clicks.
    Bind("Title", "LeaderboardButton", [game, lb] {
      if (game)
        game->OnLeaderboardButtonPressed();
      else if (lb)
        lb->ShowLeaderBoard();
    });
    Bind("LeaderboardPanel", "LeaderboardCloseButton", [lb] {
      if (lb) lb->Close();
    });
    Bind("LeaderboardPanel", "LeaderboardWebButton", [lb] {
      if (lb) lb->OpenPage();
    });
  }

  void BindMissions() {
    DailyMissionsUI& m = *_parts.missions;
    // The listeners capture this pointer by value; capturing the local reference m by reference is
    // avoided because they run long after this method has returned.
    DailyMissionsUI* mp = &m;
    m.game = _links.game;
    m.settings = _links.settings;
    m.adManager = _links.adManager;
    m.sounds = _parts.sounds;
    m.missionModeText = &In<Text>("StartMissionPanel", "MissionModeText");
    m.missionInstructionsText = &In<Text>("StartMissionPanel", "MissionInstructionsText");
    m.countdownText = &In<Text>("MissionsPanel", "MissionsCountdown");
    m.livesText = &In<Text>("MissionsPanel", "LivesText");
    m.progressBarLabel = &In<Text>("MissionHud", "ProgressBarLabel");
    m.modeInstructions = &In<Text>("MissionsPanel", "ModeInstructions");
    m.easyButton = &In<Button>("MissionsPanel", "EasyMissionButton");
    m.mediumButton = &In<Button>("MissionsPanel", "MediumMissionButton");
    m.hardButton = &In<Button>("MissionsPanel", "HardMissionButton");
    m.replenishButton = &In<Button>("MissionsPanel", "ReplenishLivesButton");
    m.progressStart = &In<RectTransform>("MissionHud", "ProgressStart");
    m.progressEnd = &In<RectTransform>("MissionHud", "ProgressEnd");
    m.progressMarker = &In<RectTransform>("MissionHud", "ProgressMarker");
    m.checkmarkEasy = &ObjIn("MissionsPanel", "CheckmarkEasy");
    m.checkmarkMedium = &ObjIn("MissionsPanel", "CheckmarkMedium");
    m.checkmarkHard = &ObjIn("MissionsPanel", "CheckmarkHard");
    m.missionFailedLabelText = &In<Text>("MissionFailedPanel", "MissionFailedLabel");
    m.missionSuccessLabelText = &In<Text>("MissionCompletedPanel", "MissionSuccessLabel");
    m.missionFailedProgressText = &In<Text>("MissionFailedPanel", "MissionFailedProgress");
    // The menu's own sounds: a start or a refill clicks, a refusal errs.
    Bind(
        *m.easyButton, [mp] { mp->OnClickStartEasyMission(); }, false);
    Bind(
        *m.mediumButton, [mp] { mp->OnClickStartMediumMission(); }, false);
    Bind(
        *m.hardButton, [mp] { mp->OnClickStartHardMission(); }, false);
    Bind(
        *m.replenishButton, [mp] { mp->OnClickReplenishLives(); }, false);
  }

  void BindShop() {
    ShopUi& shop = *_parts.shop;
    ShopUi* sp = &shop;
    shop.settings = _links.settings;
    shop.game = _links.game;
    shop.adManager = _links.adManager;
    shop.gameStateAnimator = _parts.flow;
    shop.sounds = _parts.sounds;
    shop.tab1 = &ObjIn("ShopPanel", "Tab1");
    shop.tab2 = &ObjIn("ShopPanel", "Tab2");
    shop.tab1InstructionArea = &ObjIn("ShopPanel", "Tab1InstructionArea");
    shop.tab2InstructionArea = &ObjIn("ShopPanel", "Tab2InstructionArea");
    shop.tab1image = &In<Image>("ShopPanel", "OutfitsTabButton");
    shop.tab2image = &In<Image>("ShopPanel", "BackpacksTabButton");
    shop.tab1Text = &In<Text>("ShopPanel", "OutfitsTabButtonLabel");
    shop.tab2Text = &In<Text>("ShopPanel", "BackpacksTabButtonLabel");
    // The tab colours are taken from the layout as it stands, so the data must draw the outfits
    // tab as the open one and the backpacks tab as the closed one. They have to be read here,
    // before the shop first recolours a tab.
    shop.activeTabBgColor = shop.tab1image->color;
    shop.inactiveTabBgColor = shop.tab2image->color;
    shop.activeTabTextColor = shop.tab1Text->color;
    shop.inactiveTabTextColor = _layout.ColourOf(_root["tiles"]["textColour"]);
    const DataNode prices = _root["shopPrices"];
    shop.costToUnlockCostumeWithDiamonds = prices.IntIn("outfit", 0, 1000000);
    shop.costToUnlockBackpackWithDiamonds = prices.IntIn("backpack", 0, 1000000);
    // The label is filled in once from the price just read, so the amount shown and the amount
    // charged come from the same field. Changing the cost later would not update the text.
    In<Text>("ShopPanel", "UnlockRandomOutfitButtonLabel")
        .SetText(GameTexts::Fill(_texts->unlock, std::to_string(shop.costToUnlockCostumeWithDiamonds)));
    In<Text>("ShopPanel", "UnlockRandomBackpackButtonLabel")
        .SetText(GameTexts::Fill(_texts->unlock, std::to_string(shop.costToUnlockBackpackWithDiamonds)));
    Bind("ShopPanel", "OutfitsTabButton", [sp] { sp->OnSwitchTab("outfits"); });
    Bind("ShopPanel", "BackpacksTabButton", [sp] { sp->OnSwitchTab("backpacks"); });
    Bind("ShopPanel", "UnlockRandomOutfitButton", [sp] { sp->OnUnlockRandomCostumeClicked(); });
    Bind("ShopPanel", "UnlockRandomBackpackButton", [sp] { sp->OnUnlockRandomBackpackClicked(); });
    Bind("ShopPanel", "EarnOutfitDiamondsButton", [sp] { sp->OnWatchAdFor250CostumeButton(); });
    Bind("ShopPanel", "EarnBackpackDiamondsButton", [sp] { sp->OnWatchAdFor250BackpackButton(); });
    _parts.shopRoom = &RoomWindow("ShopPanel", "ShopAvatarView");
    _parts.rewardRoom = &RoomWindow("RewardPanel", "RewardAvatarView");
    _parts.bundleRoom = &RoomWindow("MissionBundlePanel", "BundleAvatarView");
    _parts.chestRoom = &RoomWindow("ChestPanel", "ChestButton");
    _parts.chestRoom->raycastTarget = false;  // the tap is the chest button's
    auto& view = _parts.shopRoom->gameObject().AddComponent<ChangingRoomView>();
    // The drag that turns the avatar needs this image to receive pointer events, the opposite of
    // the chest's picture above. The view is added to the same object so that those events arrive
    // at it.
    _parts.shopRoom->raycastTarget = true;
    shop.changingRoomView = &view;
  }

  // The ad on screen: a sponsor card over everything. Its driver lives on an
  // object of its own, since the card's panel is hidden between ads.
  void BuildAdCard() {
    SceneObject& panel = Panel("AdCard");
    // Hidden before the test below, so the card also stays out of sight in a game without an ad
    // manager.
    panel.SetActive(false);
    if (!_links.adManager) return;
    SceneObject& driver = _scene.CreateObject("AdCardDriver", &_canvas->transform());
    driver.AddComponent<RectTransform>();
    auto& card = driver.AddComponent<AdCard>();
    card.texts = _texts;
    card.adManager = _links.adManager;
    card.panel = &panel;
    card.sponsorText = &In<Text>("AdCard", "AdSponsor");
    card.countdownText = &In<Text>("AdCard", "AdCountdown");
    card.sponsors = _links.adSponsors;
    card.label = &In<Text>("AdCard", "AdLabel");
    card.testAdLabel = _links.testAdLabel;
    AdCard* c = &card;
    Bind("AdCard", "AdCloseButton", [c] { c->OnCloseClicked(); });
    _parts.adCard = &card;
  }

  // Diamonds flying to the balance, drawn over the panels.
  void BuildFlurry() {
    const DataNode f = _root["flurry"];
    // Added to the canvas after the panels, which is what puts the diamonds above them.
    SceneObject& o = _scene.CreateObject("Flurry", &_canvas->transform());
    o.AddComponent<RectTransform>().Stretch();
    auto& flurry = o.AddComponent<Flurry>();
    const int count = f.IntIn("count", 1, 32);
    const float size = f.FloatIn("size", 8, 400);
    // The diamonds are made once up front, between 1 and 32 of them, and reused for each flurry.
    // They start in the corner; Flurry moves them through the pointers collected here.
    for (int i = 0; i < count; ++i) {
      SceneObject& d = _scene.CreateObject(Str("FlyingDiamond", i + 1), &o.transform());
      auto& rt = d.AddComponent<RectTransform>();
      rt.Place({0, 0}, {0, 0}, {size, size});
      auto& img = d.AddComponent<Image>();
      img.sprite = _sprites.Get("diamond");
      img.color = _layout.ColourOf(f["colour"]);
      img.raycastTarget = false;
      flurry.diamonds.push_back(&rt);
    }
    flurry.endPos = &In<RectTransform>("BalanceDisplay", "BalanceIcon");
    // At least one curve is required in each list, so a diamond always has a wiggle and a speed to
    // take. The lists may differ in length from each other and from the number of diamonds.
    f["wiggles"].RequireSize(1, 16);
    f["wiggles"].ForEach([&](const DataNode& c, size_t) { flurry.wiggles.push_back(c.asCurve()); });
    f["speeds"].RequireSize(1, 16);
    f["speeds"].ForEach([&](const DataNode& c, size_t) { flurry.speeds.push_back(c.asCurve()); });
    flurry.scaleOverTime = f["scaleOverTime"].asCurve();
    flurry.wiggleScaleX = f.FloatIn("wiggleScaleX", 0, 10);
    flurry.wiggleScaleY = f.FloatIn("wiggleScaleY", 0, 10);
    // The limit of 0.05 keeps the duration above zero, while the delay may be 0.
    flurry.flurryDuration = f.FloatIn("duration", 0.05f, 10);
    flurry.flurryDelay = f.FloatIn("delay", 0, 10);
    flurry.settings = _links.settings;
    flurry.gameState = _parts.gameState;
    flurry.adManager = _links.adManager;
    _parts.flurry = &flurry;
  }

  void WireGame() {
    // With no game the screens stand alone, which is why so many listeners above test their game
    // pointer.
    if (!_links.game) return;
    GameController& game = *_links.game;
    game.ui = _parts.ui;
    game.gameState = _parts.gameState;
    game.dailyMissionsUi = _parts.missions;
    // The pointers are copied as they are at this moment. AddShakesAndPulses and BuildFlurry must
    // have run, or the game would be left with the empty values.
    game.claim2XButtonPosition = _parts.claim2XPosition;
    game.claim2XButtonMissionPosition = _parts.claim2XMissionPosition;
    game.claimMissionBundleButtonPosition = _parts.claimBundlePosition;
    game.claim2XButtonAnimatorMain = _parts.claim2XMain;
    game.claim2XButtonAnimatorMissions = _parts.claim2XMissions;
    game.flurry = _parts.flurry;
    game.adManager = _links.adManager;
  }

  Scene& _scene;
  // A copy, so the caller's links may go out of scope; the objects they point to must not.
  ScreenLinks _links;
  // Members are initialised in the order declared here: the document has to come before _root,
  // which reads from it, and both _root and _sprites before _layout, whose constructor is given
  // them. Reordering these lines would hand over objects not yet built.
  DataDocument _doc;
  DataNode _root;
  SpriteLibrary _sprites;
  UiLayout _layout;
  // Null until BuildCanvas has run; Panel dereferences it without a check.
  SceneObject* _canvas = nullptr;
  ScreenFlowSetup _setup;
  ScreenParts _parts;
  std::vector<SceneObject*> _startHidden;  // for the start-up guard
  const GameTexts* _texts = nullptr;
  std::vector<SceneObject*> _tileShakes;
};

}  // namespace

// The builder is a temporary that ends with this statement. The objects it made belong to the
// scene, and the returned parts are pointers to them, valid for as long as the scene keeps those
// objects.
ScreenParts BuildScreens(Scene& scene, const ScreenLinks& links) { return ScreensBuilder(scene, links).Build(); }

}  // namespace qm
