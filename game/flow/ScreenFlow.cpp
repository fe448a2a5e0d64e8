/*
 * Fills an empty animation controller with five layers that work side by side: the screens, the
 * consent panel, the held-back buttons, the balance pulse and the tutorial hint. Builder does this
 * in one pass and is then gone; what stays are states whose callbacks move the panels. Triggers
 * and bools pick the next state, the state fades its panels, and the end of a screen state reopens
 * input through EnableUIInteraction.
 */
#include "game/flow/ScreenFlow.h"

#include <algorithm>
#include <cmath>

#include "game/flow/GameStateManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace qm {

namespace {

using G = GameStateManager;

// 0 -> 1 over `length` seconds, fast at first and settling gently.
// Both curves may wait `delay` seconds at 0 before they move.
Curve EaseOut(float length, float delay = 0) {
  // The starting slope of 2 / length is twice the average speed, so length must be above zero.
  // Without a delay the curve has two keys only, since the longer form would put two of them at
  // time 0.
  if (delay <= 0) return Curve({{0, 0, 0, 2.0f / length}, {length, 1, 0, 0}});
  // With a delay of 0.5 and a length of 0.3 the keys fall at 0, 0.5 and 0.8; the zero slopes
  // between the first two hold the value at 0.
  return Curve({{0, 0, 0, 0}, {delay, 0, 0, 2.0f / length}, {delay + length, 1, 0, 0}});
}
Curve Smooth(float length, float delay = 0) {
  if (delay <= 0) return Curve({{0, 0, 0, 0}, {length, 1, 0, 0}});
  return Curve({{0, 0, 0, 0}, {delay, 0, 0, 0}, {delay + length, 1, 0, 0}});
}

// The triggers that go through the state machine's latch: each must end in a
// screen change that reopens it, from whatever screen the flow stands on.
const int* const kLatchedTriggers[] = {
    &G::GoToShop,
    &G::ShowDailyReward,
    &G::PlayGame,
    &G::GoToSettings,
    &G::DailyMissions,
    &G::GoToGameOver,
    &G::GoToGameOverRewarded,
    &G::ReturnToMainMenu,
    &G::StartMission,
    &G::GotoMissionsCompletedRewarded,
    &G::GotoMissionCompleted,
    &G::ReturnToMissionMenu,
    &G::PromptForNotifications,
};

// Lives only while the graph is built, so the lambdas it leaves behind capture copies of the
// panels' functions and plain object pointers, never `this` or the setup. The objects pointed to
// must last as long as the controller can run its states.
class Builder {
 public:
  Builder(AnimationController& anim, GameStateManager& gsm, const ScreenFlowSetup& s)
      : _anim(anim), _gsm(gsm), _s(s), _t(s.timings) {}

  void Build() {
    // Parameters come first because the transitions refer to them. The layers must then be added
    // in the order of ScreenFlowLayer, whose constants are their indices.
    AddScreenFlowParameters(_anim);
    BuildScreens();
    BuildConsent();
    BuildSecondaryButtons();
    BuildBalance();
    BuildTutorial();
  }

 private:
  // ---- the screens ----

  // `delay` holds the old screen a moment before the change starts (a death
  // is seen before its panel covers it).
  void AddScreen(AnimLayer& layer, const char* name, std::vector<const ScreenPanel*> shown, float length,
                 float delay = 0) {
    AnimState& st = _anim.AddState(layer, name, delay + length);
    const float slide = _t.slide;
    // Each screen states what happens to every panel, not just its own. It therefore looks right
    // whatever screen came before, even if that one was cut off in the middle of a fade.
    for (const ScreenPanel* p : _screenPanels) {
      const bool in = std::find(shown.begin(), shown.end(), p) != shown.end();
      SceneObject* root = p->root;
      if (!p->setAlpha) {
        // Shown or hidden at once: no picture of its own to fade.
        in ? st.Show(root) : st.Hide(root);
        continue;
      }
      if (p->setInteractable) {
        auto interact = p->setInteractable;
        // Runs on entry, not after the fade or the delay, so a leaving panel is deaf to taps while
        // it can still be seen.
        st.OnEnter([interact, in] { interact(in); });
      }
      auto set = p->setAlpha;
      auto offset = p->setOffset;
      std::function<void(float)> apply = [set, offset, slide](float a) {
        set(a);
        // Ties the slide to the alpha: with a slide of 60 the offset is -60 at alpha 0, -15 at
        // 0.75 and 0 at 1. A panel that both screens show stays at alpha 1 and so does not move.
        if (offset) offset(-slide * (1.0f - a));
      };
      if (in) {
        st.Show(root);
        // Starts from the alpha the panel has now, so a panel caught half faded goes on from there
        // without a jump. A panel with setAlpha must have getAlpha as well.
        st.TweenFromCurrent(p->getAlpha, 1.0f, EaseOut(length, delay), apply);
      } else {
        // Uses the bare setter, not `apply`: a leaving panel fades where it stands and does not
        // slide.
        st.TweenFromCurrent(p->getAlpha, 0.0f, Smooth(length, delay), set);
        // Gone from the hierarchy once faded, so it costs nothing and takes no taps.
        st.Event(delay + length, [root] {
          if (root->activeSelf()) root->SetActive(false);
        });
      }
    }
    GameStateManager* gsm = &_gsm;
    // The state lasts delay + length, so input reopens only when the whole change, waiting time
    // included, is over.
    st.OnEnd([gsm] { gsm->EnableUIInteraction(); });
  }

  void BuildScreens() {
    const ScreenPanel* all[] = {
        &_s.title,         &_s.hud,         &_s.missionHud,       &_s.tutorial,      &_s.settings,
        &_s.shop,          &_s.gameOver,    &_s.gameOverRewarded, &_s.missionFailed, &_s.missionCompleted,
        &_s.missionBundle, &_s.dailyReward, &_s.dailyMissions,    &_s.startMission,  &_s.notificationsPrompt};
    // Panels without a root are dropped here. Naming one in AddScreen below does no harm, as only
    // the panels in this list are walked.
    for (const ScreenPanel* p : all)
      if (*p) _screenPanels.push_back(p);

    namespace S = ScreenFlowState;
    AnimLayer& l = _anim.AddLayer("Screens");
    const float f = _t.fade;
    AddScreen(l, S::Main, {&_s.title, &_s.tutorial}, f);
    AddScreen(l, S::Settings, {&_s.settings}, f);
    AddScreen(l, S::Shop, {&_s.shop}, _t.shopFade);
    AddScreen(l, S::Playing, {&_s.hud, &_s.tutorial}, f);
    AddScreen(l, S::PlayingMission, {&_s.hud, &_s.missionHud, &_s.tutorial}, f);
    // Goes only to the panels that may follow a death; the completed mission and bundle panels
    // come up without the wait.
    const float d = _t.gameOverDelay;
    AddScreen(l, S::GameOver, {&_s.gameOver}, f, d);
    AddScreen(l, S::GameOverRewarded, {&_s.gameOverRewarded}, f, d);
    AddScreen(l, S::MissionFailed, {&_s.missionFailed}, f, d);
    AddScreen(l, S::MissionCompleted, {&_s.missionCompleted}, f);
    AddScreen(l, S::MissionBundle, {&_s.missionBundle}, f);
    AddScreen(l, S::DailyReward, {&_s.dailyReward}, f);
    AddScreen(l, S::DailyMissions, {&_s.dailyMissions}, f);
    AddScreen(l, S::StartMission, {&_s.startMission, &_s.tutorial}, f);
    AddScreen(l, S::NotificationsPrompt, {&_s.notificationsPrompt}, f);

    // Must be the same name as the bool added in AddScreenFlowParameters.
    const int mission = AnimationController::StringToHash("MissionRun");
    // ToSelf lets the trigger replay the main screen even when it is already showing, which ends
    // in EnableUIInteraction like any other change.
    _anim.AddAnyStateTransition(l, S::Main).When(G::ReturnToMainMenu).ToSelf();
    _anim.AddAnyStateTransition(l, S::DailyMissions).When(G::ReturnToMissionMenu).ToSelf();

    _anim.AddTransition(l, S::Main, S::Playing).When(G::PlayGame);
    _anim.AddTransition(l, S::Main, S::Settings).When(G::GoToSettings);
    _anim.AddTransition(l, S::Main, S::Shop).When(G::GoToShop);
    _anim.AddTransition(l, S::Main, S::DailyMissions).When(G::DailyMissions);
    _anim.AddTransition(l, S::Main, S::DailyReward).When(G::ShowDailyReward);
    _anim.AddTransition(l, S::DailyReward, S::NotificationsPrompt).When(G::PromptForNotifications);
    _anim.AddTransition(l, S::DailyMissions, S::StartMission).When(G::StartMission);
    _anim.AddTransition(l, S::StartMission, S::PlayingMission).When(G::PlayGame);

    // The end of a run, main mode or mission.
    for (const char* playing : {S::Playing, S::PlayingMission}) {
      // This and the next transition share a trigger and split on the bool, so exactly one of them
      // fits: a lost mission run goes to MissionFailed, a main mode run to GameOver.
      _anim.AddTransition(l, playing, S::MissionFailed).When(G::GoToGameOver).When(mission);
      _anim.AddTransition(l, playing, S::GameOver).When(G::GoToGameOver).WhenNot(mission);
      _anim.AddTransition(l, playing, S::GameOverRewarded).When(G::GoToGameOverRewarded);
      _anim.AddTransition(l, playing, S::MissionCompleted).When(G::GotoMissionCompleted);
      _anim.AddTransition(l, playing, S::MissionBundle).When(G::GotoMissionsCompletedRewarded);
    }
    // From the rewarded panel the same trigger leads on to the plain one, with no test of the
    // mission bool.
    _anim.AddTransition(l, S::GameOverRewarded, S::GameOver).When(G::GoToGameOver);
    // A rope fire accepted on a game-over screen starts the next run at once.
    _anim.AddTransition(l, S::GameOver, S::Playing).When(G::PlayGame);
    _anim.AddTransition(l, S::GameOverRewarded, S::Playing).When(G::PlayGame);
    // From these screens a mission run starts directly, without passing through StartMission
    // again.
    for (const char* s : {S::MissionFailed, S::MissionCompleted, S::MissionBundle, S::DailyMissions})
      _anim.AddTransition(l, s, S::PlayingMission).When(G::PlayGame);

    // Last resort, tested after every real transition: a latched trigger that
    // no transition of the current screen takes replays that screen's entry,
    // so the latch always reopens instead of locking every screen for good.
    for (size_t i = 0; i < l.states.size(); ++i) {
      const std::string& name = l.states[i].name;
      // Added last on purpose, since an earlier transition on the same trigger has to win.
      // PlayGame on the settings screen, for instance, has no transition of its own, so Settings
      // is entered again and its end reopens the latch; on GameOver the transition to Playing is
      // taken instead. The table holds addresses, so the trigger ids are read now and not when the
      // table is set up.
      for (const int* trig : kLatchedTriggers) _anim.AddTransition(l, name, name).When(*trig);
    }
  }

  // ---- the consent screen, over everything ----

  void BuildConsent() {
    AnimLayer& l = _anim.AddLayer("Consent");
    const ScreenPanel& p = _s.gdpr;
    const float f = _t.fade;
    AnimState& hidden = _anim.AddState(l, "Hidden", f);
    AnimState& shown = _anim.AddState(l, "Shown", f);
    // Without a panel the layer still gets its states and transitions, which keeps the indices of
    // the layers after it unchanged.
    if (p) {
      SceneObject* root = p.root;
      if (p.setInteractable) {
        auto interact = p.setInteractable;
        hidden.OnEnter([interact] { interact(false); });
        shown.OnEnter([interact] { interact(true); });
      }
      shown.Show(root);
      if (p.setAlpha) {
        shown.TweenFromCurrent(p.getAlpha, 1.0f, EaseOut(f), p.setAlpha);
        hidden.TweenFromCurrent(p.getAlpha, 0.0f, Smooth(f), p.setAlpha);
        // The root stays active through the fade and goes only at its end; hiding it on entry
        // would cut the fade off.
        hidden.Event(f, [root] {
          if (root->activeSelf()) root->SetActive(false);
        });
      } else {
        hidden.Hide(root);
      }
    }
    // Both directions hang on the one bool, so the panel follows its value at any time and not
    // just at the start.
    _anim.AddTransition(l, "Hidden", "Shown").WhenNot(G::GdprAccepted);
    _anim.AddTransition(l, "Shown", "Hidden").When(G::GdprAccepted);
  }

  // ---- NO THANKS / CONTINUE held back for a moment ----

  void BuildSecondaryButtons() {
    AnimLayer& l = _anim.AddLayer("SecondaryButtons");
    AnimState& shown = _anim.AddState(l, "Shown", _t.noThanksFade);
    AnimState& held = _anim.AddState(l, "HeldBack", _t.noThanksDelay);
    for (const ScreenPanel& b : _s.secondaryButtons) {
      if (!b) continue;
      shown.Show(b.root);
      held.Hide(b.root);
      if (b.setAlpha) {
        shown.TweenFromCurrent(b.getAlpha, 1.0f, EaseOut(_t.noThanksFade), b.setAlpha);
        auto set = b.setAlpha;
        // Brings the alpha to 0 while the button is hidden. The fade in Shown starts from the
        // current alpha, so a button left at 1 would pop up at full strength.
        held.OnEnter([set] { set(0); });
      }
    }
    // Firing the trigger again during the wait starts the wait over. With the default timings a
    // button begins to appear after 1.25 s and is fully there after 1.5 s.
    _anim.AddAnyStateTransition(l, "HeldBack").When(G::ShowNoThanks).ToSelf();
    _anim.AddTransition(l, "HeldBack", "Shown").AtExitTime(1.0f);
  }

  // ---- the balance pulse ----

  void BuildBalance() {
    AnimLayer& l = _anim.AddLayer("Balance");
    AnimState& idle = _anim.AddState(l, "Idle");
    AnimState& pulse = _anim.AddState(l, "Pulse", _t.pulse);
    if (Transform* t = _s.balance) {
      // Puts the scale back to exactly 1 whenever the pulse is over.
      idle.OnEnter([t] { t->SetLocalScale({1, 1, 1}); });
      const float len = _t.pulse, peak = _t.pulseScale;
      // With the defaults the scale peaks at 1.25 after about 0.12 s (0.35 of 0.35 s) and is back
      // at 1 after 0.35 s.
      pulse.ScaleLocal(t, Curve({{0, 1, 0, 0}, {len * 0.35f, peak, 0, 0}, {len, 1, 0, 0}}));
    }
    _anim.AddAnyStateTransition(l, "Pulse").When(G::PulseBalance).ToSelf();
    _anim.AddTransition(l, "Pulse", "Idle").AtExitTime(1.0f);
  }

  // ---- the hold-and-release hint ----

  void BuildTutorial() {
    AnimLayer& l = _anim.AddLayer("Tutorial");
    const float f = _t.tutorialFade;
    AnimState& off = _anim.AddState(l, "Off");
    AnimState& hold = _anim.AddState(l, "Hold", f);
    AnimState& release = _anim.AddState(l, "Release", f);
    AnimState& done = _anim.AddState(l, "Done", f);
    const ScreenPanel& hint = _s.tutorialHint;
    // Bound to the state's entry, so the text is reset each time the hint starts, from whichever
    // state that happens.
    if (_s.resetTutorial) hold.OnEnter(_s.resetTutorial);
    if (hint) {
      off.Hide(hint.root);
      hold.Show(hint.root);
      release.Show(hint.root);
      if (hint.setAlpha) {
        hold.TweenFromCurrent(hint.getAlpha, 1.0f, EaseOut(f), hint.setAlpha);
        release.TweenFromCurrent(hint.getAlpha, 1.0f, EaseOut(f), hint.setAlpha);
        // Done only fades; the root stays active until Off hides it, once the fade has run its
        // length.
        done.TweenFromCurrent(hint.getAlpha, 0.0f, Smooth(f), hint.setAlpha);
        auto set = hint.setAlpha;
        // Leaves the alpha at 0, so that the next Hold fades in from nothing.
        off.OnEnter([set] { set(0); });
      }
      if (hint.setOffset) {
        // The release hint pops up a little so the change of words is seen.
        auto offset = hint.setOffset;
        // With a fade of 0.4 s the hint is 12 off its place at 0.16 s and back at 0.4 s.
        release.Track(Curve({{0, 0, 0, 0}, {f * 0.4f, 12.0f, 0, 0}, {f, 0, 0, 0}}), offset);
      }
    }
    _anim.AddAnyStateTransition(l, "Hold").When(G::TutorialReset).ToSelf();
    // The bool has to go up and then down again to walk through the hint: true brings Release, and
    // false after that brings Done. While it stays true, Release stays on screen.
    _anim.AddTransition(l, "Hold", "Release").When(G::TutorialLetGo);
    _anim.AddTransition(l, "Release", "Done").WhenNot(G::TutorialLetGo);
    _anim.AddTransition(l, "Done", "Off").AtExitTime(1.0f);
  }

  AnimationController& _anim;
  GameStateManager& _gsm;
  const ScreenFlowSetup& _s;
  const ScreenFlowTimings& _t;
  std::vector<const ScreenPanel*> _screenPanels;
};

}  // namespace

void AddScreenFlowParameters(AnimationController& anim) {
  static const char* const triggers[] = {
      "GoToShop",
      "ShowDailyReward",
      "PlayGame",
      "GoToSettings",
      "GoToDailyMissions",
      "GoToGameOver",
      "GoToGameOverRewarded",
      "ReturnToMainMenu",
      "TutorialReset",
      "StartMission",
      "GotoMissionsCompletedRewarded",
      "GotoMissionCompleted",
      "ReturnToMissionMenu",
      "PromptForNotifications",
      "ShowNoThanks",
      "PulseBalance",
  };
  for (const char* t : triggers) anim.AddTrigger(t);
  // Consent is assumed until the state machine says otherwise, so a player
  // who has given it never sees the consent screen flash up.
  anim.AddBool("GDPRAccepted", true);
  // Starts false so that Hold waits for the bool to be raised; if it were already true, the first
  // hint would give way to Release at once.
  anim.AddBool("TutorialLetGo", false);
  // While this is false, a run that ends through GoToGameOver leads to GameOver, not
  // MissionFailed.
  anim.AddBool("MissionRun", false);
}

void BuildScreenFlow(AnimationController& anim, GameStateManager& gameState, const ScreenFlowSetup& setup) {
  // The setup is only referred to during this call, so the caller may let it go afterwards, but
  // not the panels and game state behind it.
  Builder(anim, gameState, setup).Build();
}

}  // namespace qm
