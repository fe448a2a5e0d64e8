#pragma once
// The screens of the game: the canvas with every panel from the layout data
// (assets/ui/screens.json), the screen state machine and its screen-flow
// controller, the HUD texts, the tutorial hint, the consent and settings
// screens, the interface sounds, and the full-screen touch catcher beneath
// everything. The game scene builder calls BuildScreens once.

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace qm {

class Scene;
class Engine;
class Services;
struct GameTexts;
class RunWatch;
class GameController;
class SavedSettings;
class BestScoreMarker;
class AudioClip;
class AnimationController;
class RectTransform;
class GameStateManager;
class UiController;
class Tutorial;
class TouchCatcher;
class DailyMissionsUI;
class DailyRewardUi;
class ShopUi;
class DirectorBooth;
class UiSounds;
class GdprUi;
class SettingsUi;
class AdManager;
class AdCard;
class Flurry;
class RawImage;
class LeaderboardManager;
class Notifications;

struct ScreenLinks {
  GameController* game = nullptr;
  SavedSettings* settings = nullptr;
  BestScoreMarker* best = nullptr;
  // The world point the tutorial hint stands near: the player's start.
  Vector3 tutorialAnchor;
  // The interface clips; the standard synthesised ones when not given.
  AudioClip* buttonClip = nullptr;
  AudioClip* purchaseOkClip = nullptr;
  AudioClip* purchaseErrorClip = nullptr;
  // Rewarded ads: the card, the claims and the chest's upgrades use it.
  AdManager* adManager = nullptr;
  std::vector<std::string> adSponsors;
  std::string testAdLabel;  // the ad card's heading for a test ad
  // The board RANKS shows.
  LeaderboardManager* leaderboard = nullptr;
  // The reminders the settings' switch allows or cancels.
  Notifications* notifications = nullptr;
  // What the consent screen's last switch erases.
  Services* services = nullptr;
  // What the screens' code says; the screens read their own when not given.
  const GameTexts* texts = nullptr;
  // WATCH on the game-over panels; without it the button is not shown.
  RunWatch* watch = nullptr;
};

struct ScreenParts {
  GameStateManager* gameState = nullptr;
  AnimationController* flow = nullptr;
  UiController* ui = nullptr;
  Tutorial* tutorial = nullptr;
  TouchCatcher* touchCatcher = nullptr;
  DailyMissionsUI* missions = nullptr;
  DailyRewardUi* dailyReward = nullptr;
  ShopUi* shop = nullptr;
  DirectorBooth* directorBooth = nullptr;
  UiSounds* sounds = nullptr;
  GdprUi* gdpr = nullptr;
  SettingsUi* settingsUi = nullptr;
  AdCard* adCard = nullptr;
  Flurry* flurry = nullptr;
  AnimationController* claim2XMain = nullptr;
  AnimationController* claim2XMissions = nullptr;
  RectTransform* claim2XPosition = nullptr;
  RectTransform* claim2XMissionPosition = nullptr;
  RectTransform* claimBundlePosition = nullptr;
  // The room's pictures on the shop, the reward outfit and the mission bundle.
  RawImage* shopRoom = nullptr;
  RawImage* rewardRoom = nullptr;
  RawImage* bundleRoom = nullptr;
  RawImage* chestRoom = nullptr;  // the chest and its prize
};

// Builds the screens and wires them both ways with the game controller and
// the settings store (the controller's ui, gameState, dailyMissionsUi and
// double-diamonds fields are set here). Adds the `screen` field to the
// headless summary when an engine runs. Throws DataError on bad layout data.
ScreenParts BuildScreens(Scene& scene, const ScreenLinks& links);

}  // namespace qm
