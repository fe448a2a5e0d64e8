// The preference store against real SQLite files in a temporary folder.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SharedStateSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/StartupProblems.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Writes through one PreferenceStore, lets it go out of scope and opens a second on the same path,
// so that what gets checked came from the file and not from memory. Plain file writes and separate
// SQLite connections prepare or inspect the database behind the store's back. The fixture gives
// its tests a folder, an emptied problem list and a fixed clock, and the expected names of
// moved-aside files follow from that clock. The problem list and the log are reached through
// static calls and are not tied to one store, so tests that count or search their entries rely on
// having cleared them first.
std::string ReadFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Truncating replaces the whole previous content, including a database a store has just created at
// that path.
void WriteFile(const std::string& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}
// Runs SQL on the file with a connection of its own.
void Sql(const std::string& p, const std::string& sql) {
  sqlite3* db = nullptr;
  // A fatal assertion in a helper returns from the helper alone, so the calling test still goes on
  // after a failed open.
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // SQLite allocates the message, so SQLite must free it; after a success err is still null, which
  // sqlite3_free accepts.
  sqlite3_free(err);
  sqlite3_close(db);
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = _folder.path();
    path = dir + "/prefs.sqlite3";
    // Several tests expect an exact number of problems, so entries left by an earlier test in the
    // same process would fail them.
    StartupProblems::Clear();
    // With the clock fixed at 08:30:00 the suffix of a damaged file is known in advance:
    // 2025-06-01T08-30-00.
    test::QuietLogAndSetClock(DateTime::FromLocal(2025, 6, 1, 8, 30, 0, 0, 0), 0);
  }
  void TearDown() override { test::RestoreLogAndClock(); }
  test::TempFolder _folder{"qm-prefs"};
  // Lists main database files alone: SQLite's -wal and -shm companions may be moved along with one
  // and would otherwise inflate the count.
  std::vector<std::string> AsideFiles() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n.find(".damaged-") != std::string::npos && n.find("-wal") == std::string::npos &&
          n.find("-shm") == std::string::npos)
        out.push_back(e.path().string());
    }
    // A directory iterator promises no order, and the caller compares the entries by position.
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string dir, path;
};

TEST_F(PrefsTest, TypedEntriesRoundTripThroughTheFile) {
  // Holds a quote, a statement end, a comment marker and multi-byte UTF-8. It serves as a value
  // and as a key, so text spliced unescaped into SQL would show up in either column.
  const std::string weird = "it's; DROP TABLE prefs; -- \"quoted\" \xE2\x9C\x93";
  {
    PreferenceStore s(path);
    EXPECT_TRUE(s.persistent());
    EXPECT_FALSE(s.HasKey("CoinBalance"));
    EXPECT_EQ(s.GetInt("CoinBalance", 7), 7);
    // The lowest int, written as a subtraction because 2147483648 does not fit an int and its
    // negated literal would have a wider type.
    s.SetInt("CoinBalance", -2147483647 - 1);
    s.SetFloat("BestDistance", 123.9f);
    s.SetString("CurrentCostume", weird);
    s.SetString(weird, "key texts are data too");
    s.SetString("empty", "");
    // SQLite turns a bound NaN into NULL, so this value comes back only if the store treats it
    // specially.
    s.SetFloat("nan", std::nanf(""));
    s.SetFloat("inf", INFINITY);
    EXPECT_TRUE(s.Save());
  }
  PreferenceStore s(path);
  EXPECT_EQ(s.GetInt("CoinBalance"), -2147483647 - 1);
  EXPECT_EQ(s.GetFloat("BestDistance"), 123.9f);
  EXPECT_EQ(s.GetString("CurrentCostume"), weird);
  EXPECT_EQ(s.GetString(weird), "key texts are data too");
  EXPECT_TRUE(s.HasKey("empty"));
  // An empty string is a stored value; falling back to the default here would mean it was taken
  // for a missing key.
  EXPECT_EQ(s.GetString("empty", "def"), "");
  EXPECT_TRUE(std::isnan(s.GetFloat("nan")));
  EXPECT_EQ(s.GetFloat("inf"), INFINITY);
  // A typed get of another type gives the default, never a reinterpretation.
  EXPECT_EQ(s.GetInt("BestDistance", -1), -1);
  EXPECT_EQ(s.GetString("CoinBalance", "def"), "def");
  EXPECT_EQ(s.TypeOf("BestDistance"), PreferenceStore::Type::Float);
  // Seven keys were set. The failed typed gets above must neither add an entry nor drop one.
  EXPECT_EQ(s.size(), 7u);
  EXPECT_TRUE(StartupProblems::All().empty());
}

TEST_F(PrefsTest, OnlySavedChangesSurviveAndTypesCanChange) {
  {
    PreferenceStore s(path);
    s.SetInt("a", 1);
    s.Save();
    s.SetFloat("a", 2.5f);  // the same key, now a float
    s.SetInt("b", 2);
    // Setting, deleting and setting again all happen before one Save, so the pending changes must
    // collapse to the last of them: a float of 3.5.
    s.DeleteKey("a");
    s.SetFloat("a", 3.5f);
    s.Save();
    // The row for b is already in the file by now, so this delete has to reach the table and not
    // just cancel a pending change.
    s.DeleteKey("b");
    s.Save();
  }
  PreferenceStore s(path);
  EXPECT_EQ(s.TypeOf("a"), PreferenceStore::Type::Float);
  EXPECT_EQ(s.GetFloat("a"), 3.5f);
  EXPECT_FALSE(s.HasKey("b"));
}

TEST_F(PrefsTest, DeleteAllCommitsAtOnce) {
  {
    PreferenceStore s(path);
    s.SetInt("a", 1);
    s.SetString("b", "x");
    s.Save();
    s.SetInt("c", 3);  // pending, dropped by the erase
    EXPECT_TRUE(s.DeleteAll());
    EXPECT_EQ(s.size(), 0u);
    // Saved after the erase. If the pending c had outlived DeleteAll, this Save would write it too
    // and Keys() would list two names.
    s.SetInt("GDPRAccept", 1);
    s.Save();
  }
  PreferenceStore s(path);
  EXPECT_EQ(s.Keys(), std::vector<std::string>{"GDPRAccept"});
}

TEST_F(PrefsTest, FileIsInWalModeWithTheOneTable) {
  {
    PreferenceStore s(path);
    s.SetInt("a", 1);
    s.Save();
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // WAL mode is recorded in the database file itself, so a fresh connection reports what the store
  // chose.
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  // Statements must be finalized before the close, since sqlite3_close refuses while one is open;
  // the column texts read above stop being valid here.
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "a");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "int");
  EXPECT_EQ(sqlite3_column_int(st, 2), 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
  // A row of another type is refused by the table itself.
  sqlite3_open(path.c_str(), &db);
  EXPECT_NE(sqlite3_exec(db, "INSERT INTO prefs VALUES ('x', 'bool', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Ways a file can be unfit; each must be moved aside intact, reported, and
// replaced by an empty working store.
struct Damage {
  // Becomes the suffix of the test's name, where GoogleTest accepts no spaces or punctuation.
  const char* name;
  std::function<void(const std::string& path)> make;
};

class DamagedStore : public PrefsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStore, IsMovedAsideReportedAndStartsEmpty) {
  GetParam().make(path);
  // Read before the store opens the path, because afterwards the path holds the replacement
  // database.
  const std::string before = ReadFile(path);
  {
    PreferenceStore s(path);
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.size(), 0u);
    ASSERT_FALSE(s.movedAsidePath().empty());
    EXPECT_EQ(s.movedAsidePath(), path + ".damaged-2025-06-01T08-30-00");
    EXPECT_TRUE(ReadFile(s.movedAsidePath()) == before) << "the damaged file is kept byte for byte";
    // Fatal, because the next lines index the first entry.
    ASSERT_EQ(StartupProblems::All().size(), 1u);
    EXPECT_NE(StartupProblems::All()[0].find(s.movedAsidePath()), std::string::npos);
    EXPECT_NE(StartupProblems::All()[0].find("starts from defaults"), std::string::npos);
    s.SetInt("CoinBalance", 5);
    EXPECT_TRUE(s.Save());
  }
  // A second opening shows that the replacement is a sound database: the value is there and
  // nothing is moved aside again.
  PreferenceStore again(path);
  EXPECT_EQ(again.GetInt("CoinBalance"), 5);
  EXPECT_TRUE(again.movedAsidePath().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStore,
    ::testing::Values(Damage{"NotADatabase",
                             [](const std::string& p) {
                               // SQLite takes an empty file for a new database, so this case needs
                               // real bytes with a wrong header.
                               WriteFile(
                                   p, std::string("this is not a database, just some text\n") + std::string(5000, 'x'));
                             }},
                      Damage{"ForeignTable",
                             [](const std::string& p) { Sql(p, "CREATE TABLE prefs (name TEXT, data BLOB)"); }},
                      Damage{"CorruptPages",
                             [](const std::string& p) {
                               {
                                 // The inner scope closes the store before the file is changed
                                 // from outside. 400 values of 200 bytes make 80,000 bytes, far
                                 // beyond the region overwritten below.
                                 PreferenceStore s(p);
                                 for (int i = 0; i < 400; ++i)
                                   s.SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
                                 s.Save();
                               }
                               // Brings the pages out of the write-ahead log into the main file.
                               // Left in the log, they could be read from there and hide the
                               // overwritten ones.
                               Sql(p, "PRAGMA wal_checkpoint(TRUNCATE)");
                               // Scribble over the middle of the file, past the header page.
                               std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                               // Byte 12388. The 3000 bytes end at 15388, so with 4096-byte pages
                               // they stay inside the fourth page (12288 to 16383).
                               f.seekp(4096 * 3 + 100);
                               std::string junk(3000, '\x5a');
                               f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                             }}),
    [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

// One value that cannot be ours costs that key alone: the rest of the save
// is played, the key is named on the log and its row goes at the next save.
TEST_F(PrefsTest, OneBadValueIsDroppedAloneWithAWarning) {
  // 1099511627776 is 2 to the power of 40: it fits SQLite's 64-bit integer but not an int. The
  // second case puts text in a row still marked as int.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"IntOutOfRange", "UPDATE prefs SET value = 1099511627776 WHERE key = 'a'"},
      {"WrongValueKind", "UPDATE prefs SET value = 'one' WHERE key = 'a'"},
  };
  for (const auto& [name, sql] : cases) {
    SCOPED_TRACE(name);
    std::filesystem::remove(path);
    {
      PreferenceStore s(path);
      s.SetInt("a", 1);
      s.SetInt("CoinBalance", 549);
      s.Save();
    }
    Sql(path, sql);
    // Ensures that a warning found below comes from the next opening and not from the previous
    // case.
    EngineLog::ClearRecent();
    {
      PreferenceStore s(path);
      EXPECT_TRUE(s.movedAsidePath().empty());
      EXPECT_FALSE(s.HasKey("a"));
      EXPECT_EQ(s.GetInt("CoinBalance"), 549);
      bool named = false;
      for (const auto& l : EngineLog::Recent()) named = named || l.find("stored \"a\"") != std::string::npos;
      EXPECT_TRUE(named);
      s.SetInt("CoinBalance", 550);
      EXPECT_TRUE(s.Save());
    }
    PreferenceStore again(path);
    EXPECT_EQ(again.Keys(), std::vector<std::string>{"CoinBalance"}) << "the bad row is gone";
  }
  EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(PrefsTest, MovingAsideNeverOverwritesAnEarlierCopy) {
  WriteFile(path, "garbage one");
  { PreferenceStore s(path); }
  // Overwrites the fresh database that the first store left at this path, giving the second one
  // something to move aside.
  WriteFile(path, "garbage two");
  { PreferenceStore s(path); }  // same second: needs a fresh name
  auto aside = AsideFiles();
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_EQ(ReadFile(aside[0]), "garbage one");
  EXPECT_EQ(ReadFile(aside[1]), "garbage two");
  EXPECT_EQ(StartupProblems::All().size(), 2u);
}

TEST_F(PrefsTest, NoUsableFolderKeepsValuesInMemoryAndSaysSo) {
  // A regular file in place of the parent folder makes both creating the folder and opening the
  // database fail, even for a user whom permissions would not stop.
  WriteFile(dir + "/blocker", "a file where the folder should be");
  PreferenceStore s(dir + "/blocker/prefs.sqlite3");
  EXPECT_FALSE(s.persistent());
  s.SetInt("a", 3);
  // Save must admit the failure, yet the value set before it stays readable for as long as the
  // store lives.
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(s.GetInt("a"), 3);
  ASSERT_EQ(StartupProblems::All().size(), 1u);
  EXPECT_NE(StartupProblems::All()[0].find("not saved"), std::string::npos);
  EXPECT_EQ(ReadFile(dir + "/blocker"), "a file where the folder should be");
}

}  // namespace
}  // namespace qm
