// The shop through the game: diamonds from an earlier session buy a random
// outfit, and the next run is run in it.

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

TEST_F(GameRun, AnOutfitBoughtInTheShopIsWornInTheNextRun) {
  SetPref("GDPRAccept", 1);
  SetPref("CoinBalance", 600);
  std::string script = WriteScript("shop.txt",
                                   "1.5 tap ShopButton\n"
                                   "3 tap UnlockRandomOutfitButton\n"
                                   // The shop turns to the page of what was
                                   // drawn; the first page has the button.
                                   "3.4 key PageUp\n"
                                   "3.7 key PageUp\n"
                                   "4.4 tap UnlockRandomOutfitButton\n"  // 100 left: refused
                                   "5 tap BackpacksTabButton\n"
                                   "6 back\n"
                                   "8 hold\n"
                                   "8.6 release\n");
  RunResult r = Run("--seed 3 --seconds 10 --input '" + script + "' --screenshot '" + dir + "/shop.png@3.5'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_EQ(StoredInt("CoinBalance"), 100) << "one outfit bought at 500";
  const std::string worn = StoredText("CurrentCostume");
  EXPECT_NE(worn, "costume.scout");
  EXPECT_NE(StoredInt("unlock_" + worn), 0) << r.output;
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  EXPECT_EQ(r.summary["runs"][0]["wearing"], worn) << "the player's model wears it";
  EXPECT_EQ(r.summary["runs"][0]["carrying"], "backpack.satchel-pack");
  EXPECT_TRUE(std::filesystem::exists(dir + "/shop.png"));
}

}  // namespace
}  // namespace qm::scenario
