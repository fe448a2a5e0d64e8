// The local leaderboard on a real SQLite file: the best only goes up, the
// board's order and shared ranks, the player's row, names that are only
// data, and a file that cannot be written and then can.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SharedStateSupport.h"
#include "platform/services/GameServices.h"

namespace qm {
namespace {

TEST(LocalGameServices, TheBestOnlyGoesUpAndRanksAreShared) {
  test::TempFolder dir("qm-board");
  LocalGameServices s(dir.path() + "/board.sqlite3", "Me");
  s.standings = {{"Ann", 300}, {"Bo", 120}, {"Cy", 120}, {"Di", 40}};
  std::string name, error;
  ASSERT_TRUE(s.SignIn(name, error)) << error;
  EXPECT_EQ(name, "Me");
  ASSERT_TRUE(s.ReportScore("best", 120, error)) << error;
  ASSERT_TRUE(s.ReportScore("best", 80, error)) << "a lower score is taken and changes nothing";
  auto board = s.Board("best", 10, error);
  ASSERT_EQ(board.size(), 5u);
  EXPECT_EQ(board[0].name, "Ann");
  EXPECT_EQ(board[0].rank, 1);
  // Three at 120 share the second rank; the player's row leads the tie.
  EXPECT_EQ(board[1].name, "Me");
  EXPECT_TRUE(board[1].isPlayer);
  EXPECT_EQ(board[1].score, 120);
  EXPECT_FALSE(board[1].date.empty());
  for (int i : {1, 2, 3}) EXPECT_EQ(board[static_cast<size_t>(i)].rank, 2) << i;
  EXPECT_EQ(board[4].rank, 5);
  // Another board is another board.
  EXPECT_EQ(s.Board("other", 10, error).size(), 4u);
}

TEST(LocalGameServices, ThePlayersRowShowsEvenBelowTheFirstRows) {
  test::TempFolder dir("qm-board");
  LocalGameServices s(dir.path() + "/board.sqlite3", "Me");
  for (int i = 0; i < 20; ++i) {
    std::string name = "R";
    name += std::to_string(i);
    s.standings.push_back({name, 1000 - i});
  }
  std::string name, error;
  ASSERT_TRUE(s.ReportScore("best", 3, error));
  auto board = s.Board("best", 5, error);
  ASSERT_EQ(board.size(), 5u);
  EXPECT_TRUE(board.back().isPlayer);
  EXPECT_EQ(board.back().rank, 21);
  EXPECT_EQ(board[3].name, "R3");
}

TEST(LocalGameServices, NamesAreDataAndABoardThatCannotBeWrittenRecovers) {
  test::TempFolder dir("qm-board");
  const std::string path = dir.path() + "/board.sqlite3";
  // A folder where the file should be: nothing can be recorded.
  std::filesystem::create_directory(path);
  const std::string odd = "O'Brien\"); DROP TABLE scores; --";
  LocalGameServices s(path, odd);
  std::string name, error;
  EXPECT_FALSE(s.SignIn(name, error));
  EXPECT_FALSE(s.IsAuthenticated());
  EXPECT_FALSE(s.ReportScore("best", 50, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  std::filesystem::remove(path);
  error.clear();
  ASSERT_TRUE(s.ReportScore("best'; --", 50, error)) << error;
  auto board = s.Board("best'; --", 10, error);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].name, odd);
  EXPECT_EQ(board[0].score, 50);
}

}  // namespace
}  // namespace qm
