#pragma once
// Every text the game's code puts on the screen, read from assets/texts.json,
// so that a translation is one more file (the screens' own labels are in the
// UI layout's data). A text with a figure in it holds "{}" where the figure
// goes. Nothing here has a text of its own: a component without the table
// shows none.

#include <string>

namespace qm {

struct GameTexts {
  // The HUD and the game-over panels.
  std::string best;          // "BEST: {}"
  std::string freeChestIn;   // "FREE CHEST IN {}"
  std::string attempt;       // "ATTEMPT #{}"
  std::string electrocuted;  // how a run ended
  std::string drowned;
  std::string noThanks;
  std::string continueText;
  // The tutorial's hint.
  std::string holdToSwing;
  std::string releaseToDrop;
  // The board, the ad card, the settings.
  std::string boardCannotBeRead;
  std::string notSignedIn;
  std::string boardOffline, boardReaching, worldBoard, localBoard, watch, runNotFetched;
  std::string boardNotEncrypted;  // a board off this machine spoken to over plain http
  std::string rewardIn;           // "REWARD IN {}"
  std::string rewardEarned;
  std::string linkFailed;
  // The missions.
  std::string easy, medium, hard;
  std::string difficulty;  // "DIFFICULTY: {}"
  std::string reach;       // "REACH {} METERS"
  std::string outOfLives;
  std::string lives;        // "LIVES x{}"
  std::string youMadeIt;    // "YOU MADE IT {}%"
  std::string missionLeft;  // the menu's footer after back in a mission run
  // The daily chest.
  std::string yesPlease;
  std::string rareChest, epicChest, legendaryChest;
  // In the world, and the shop.
  std::string bestMarker;
  std::string finishMarker;
  std::string unlock;  // "UNLOCK {}"
  // After F12.
  std::string pictureSaved;   // "PICTURE SAVED TO\n{}" (the file)
  std::string pictureFailed;  // "THE PICTURE COULD NOT BE SAVED\n{}" (why)

  // Reads the file (strictly: every key there, no other, each a text of at
  // most 120 characters, and "{}" exactly where a figure goes). Throws
  // DataError naming the file, the place and the rule.
  static GameTexts Load(const std::string& file = "texts.json");
  // The table, or an empty one (a component without the table shows nothing).
  static const GameTexts& Or(const GameTexts* t) {
    static const GameTexts none;
    return t ? *t : none;
  }
  // `text` with its "{}" replaced by `value`.
  static std::string Fill(const std::string& text, const std::string& value);
};

}  // namespace qm
