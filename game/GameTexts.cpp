/*
 * Loads the table of on-screen texts from a data file and puts figures into them. Load reads the
 * document key by key through one local checker, which copies the text into its field and rejects
 * a bad one at its own place in the file. Fill runs later, on a text that Load has already
 * checked, so it can count on the placeholder being there exactly when a figure belongs.
 */
#include "game/GameTexts.h"

#include "platform/core/DataFile.h"

namespace qm {

GameTexts GameTexts::Load(const std::string& file) {
  DataDocument doc = DataDocument::Load(file);
  const DataNode root = doc.root();
  GameTexts t;
  // The checks run after the copy into `into`, but a failed one throws out of Load, so no
  // half-filled table reaches a caller.
  auto text = [&](const char* key, std::string& into, bool figure = false) {
    const DataNode n = root[key];
    into = n.asString();
    if (into.empty() || into.size() > 120) n.Fail("must be a text of 1 to 120 characters");
    const size_t at = into.find("{}");
    // The second search starts two characters on, just past the first "{}": "{} OF {}" fails, and
    // so does "{}{}", whose second pair is found at index 2.
    if (figure && (at == std::string::npos || into.find("{}", at + 2) != std::string::npos))
      n.Fail("must hold \"{}\" once, where the figure goes");
    if (!figure && at != std::string::npos) n.Fail("has no figure to show: leave out \"{}\"");
  };
  text("best", t.best, true);
  text("freeChestIn", t.freeChestIn, true);
  text("attempt", t.attempt, true);
  text("electrocuted", t.electrocuted);
  text("drowned", t.drowned);
  text("noThanks", t.noThanks);
  text("continue", t.continueText);
  text("holdToSwing", t.holdToSwing);
  text("releaseToDrop", t.releaseToDrop);
  text("boardCannotBeRead", t.boardCannotBeRead);
  text("notSignedIn", t.notSignedIn);
  text("boardOffline", t.boardOffline);
  text("boardReaching", t.boardReaching);
  text("worldBoard", t.worldBoard);
  text("localBoard", t.localBoard);
  text("watch", t.watch);
  text("runNotFetched", t.runNotFetched);
  text("boardNotEncrypted", t.boardNotEncrypted);
  text("rewardIn", t.rewardIn, true);
  text("rewardEarned", t.rewardEarned);
  text("linkFailed", t.linkFailed);
  text("easy", t.easy);
  text("medium", t.medium);
  text("hard", t.hard);
  text("difficulty", t.difficulty, true);
  text("reach", t.reach, true);
  text("outOfLives", t.outOfLives);
  text("lives", t.lives, true);
  text("youMadeIt", t.youMadeIt, true);
  text("missionLeft", t.missionLeft);
  text("yesPlease", t.yesPlease);
  text("rareChest", t.rareChest);
  text("epicChest", t.epicChest);
  text("legendaryChest", t.legendaryChest);
  text("bestMarker", t.bestMarker);
  text("finishMarker", t.finishMarker);
  text("unlock", t.unlock, true);
  text("pictureSaved", t.pictureSaved, true);
  text("pictureFailed", t.pictureFailed, true);
  // This has to follow the last text() call, since a key counts as read only once it has been
  // asked for.
  doc.CheckAllRead();
  return t;
}

// Only the first "{}" is replaced and the inserted value is not searched again, so a value that
// itself holds "{}" shows as it is. A text without the placeholder comes back unchanged.
std::string GameTexts::Fill(const std::string& text, const std::string& value) {
  std::string out = text;
  if (const size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace qm
