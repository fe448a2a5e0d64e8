#pragma once
// Writes the HUD and game-over texts every frame from the run, the stored
// progress and the best-distance marker; refreshes the free-chest countdown
// once a second; owns the unlock-progress bar and the two button sounds.
// Which panels show is the screen flow's business; this only fills them.

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace qm {

struct GameTexts;

class Text;
class Image;
class SceneObject;
class UiSounds;
class BestScoreMarker;
class GameController;
class SavedSettings;
class GameStateManager;

class UiController : public Component {
 public:
  enum class UiScreen : int32_t { Playing = 0, Title = 1, GameOver = 2 };
  // What a panel at the end of a run shows of its diamonds: the count won
  // (hidden when none, with the "none" line instead), the double-diamonds
  // offer (only with diamonds to double) and the secondary button's caption.
  struct RunEndPanel {
    Text* diamonds = nullptr;
    SceneObject* noDiamonds = nullptr;
    SceneObject* doubleDiamondsButton = nullptr;
    Text* continueLabel = nullptr;
  };
  // The three panels that end a run, bound alike.
  enum class RunEnd : int32_t { Game = 0, FailedMission = 1, SuccessfulMission = 2 };

  // Editor-set.
  const GameTexts* texts = nullptr;  // what the labels say; without it they say nothing
  Text* balanceText = nullptr;
  // The balance counts to a new figure over about this long (at least ten a
  // second) instead of jumping to it; 0 shows the figure at once.
  float balanceCountSeconds = 0.0f;
  Text* distanceText = nullptr;
  Text* bestDistanceText = nullptr;
  Text* finalDistance = nullptr;
  Text* gameOverReason = nullptr;             // how the run ended
  Text* newBestBadge = nullptr;               // shown instead of the best line when the run beat it
  std::array<RunEndPanel, 3> runEndPanels{};  // by RunEnd
  RunEndPanel& runEndPanel(RunEnd which) { return runEndPanels[static_cast<size_t>(which)]; }
  Text* attemptCount = nullptr;
  Text* dailyCountdownTimer = nullptr;
  UiSounds* sounds = nullptr;
  BestScoreMarker* best = nullptr;
  GameController* game = nullptr;
  SavedSettings* settings = nullptr;
  Image* fillProgress = nullptr;
  Text* fillProgressText = nullptr;
  SceneObject* progressDisplay = nullptr;
  GameStateManager* gameState = nullptr;

  void ShowScreen(UiScreen screen) { _screen = screen; }
  UiScreen screen() const { return _screen; }
  bool IsGameOverShown() const { return _screen == UiScreen::GameOver; }
  void SetUnlockProgress(float pcUnlocked, bool showProgress);
  void PlayButtonClickSfx();
  void PlayButtonErrorSfx();

  // Writes a label, if there is one; every text of the screens goes through here.
  static void WriteText(Text* label, const std::string& text);

  // Text helpers shared with the tests: "1234", "123m", "BEST: 1052",
  // "+5" / "0", "42%", "FREE CHEST IN 01:03:04".
  static std::string WholeText(int64_t value);
  static std::string MetresText(float scaledDistance);
  static std::string BestText(const GameTexts& texts, float bestDistance);
  static std::string DiamondsText(int diamonds);
  static std::string PercentText(float pc);
  static std::string ChestCountdownText(const GameTexts& texts, int64_t ticksLeft);
  // The table, or an empty one.
  const GameTexts& Texts() const;

  int executionOrder() const override;
  void Start() override;
  void Update() override;

  // The free chest's countdown as of now (on the main screen only); the
  // screen flow calls it on entering the main screen, the rest comes once a second.
  void WriteCountdown();

 private:
  Routine OncePerSecond();
  // The figure the balance shows this frame on its way to `target`.
  int64_t CountedBalance(int64_t target);
  double _shownBalance = -1;

  UiScreen _screen = UiScreen::Playing;
};

}  // namespace qm
