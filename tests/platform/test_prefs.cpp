/*
 * Exercises a store of int and float values kept in an SQLite file, from plain reads and writes to
 * damaged files, lost write access, a full disk, foreign locks and killed processes. Most tests
 * prepare a file in a scratch directory, open Prefs on it in an inner scope so that its destructor
 * runs, and then open it again to see what reached the disk. Captured stderr is part of the
 * contract: a healthy open prints nothing, and a lasting fault is reported on one line however
 * many writes it hits. Faults that would spoil the test process happen in a forked child.
 */
#include "platform/Prefs.h"

#include "PlatformTestSupport.h"

#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <set>

using platform::Prefs;
using platform_test::count_lines;
using platform_test::read_file;
using platform_test::run_in_child;
using platform_test::write_file;
using ::testing::HasSubstr;

namespace {

// Builds a file with plain SQLite, the way another program would.
void make_sqlite_file(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves just this helper; the calling test goes on.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::vector<std::string> files_in(const platform_test::fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : platform_test::fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted to give the same list on each
  // run.
  std::sort(names.begin(), names.end());
  return names;
}

class PrefsFile : public platform_test::ScratchDir {};

}  // namespace

// A key holds one value of one kind and nothing is converted: after set_int of 7 the float reads
// 0, and after set_float of 2.5 the int reads 0. The entry list must show a single row for the
// key, not one per kind.
TEST(Prefs, AbsentAndOtherKindReadAsZeroAndSettingOtherKindReplaces) {
  Prefs p{std::string(Prefs::memory_path)};
  EXPECT_FALSE(p.persistent());
  EXPECT_EQ(p.get_int("missing"), 0);
  EXPECT_EQ(p.get_float("missing"), 0.0f);

  p.set_int("level", 7);
  EXPECT_EQ(p.get_int("level"), 7);
  EXPECT_EQ(p.get_float("level"), 0.0f);

  p.set_float("level", 2.5f);
  EXPECT_EQ(p.get_float("level"), 2.5f);
  EXPECT_EQ(p.get_int("level"), 0);
  ASSERT_EQ(p.entries().size(), 1u);
  EXPECT_TRUE(p.entries()[0].is_float);
  // The field of the other kind is zero, which apply_write further down relies on when it builds
  // the state to compare with.
  EXPECT_EQ(p.entries()[0].i, 0);
}

TEST(Prefs, WriteListenerSeesEveryAcceptedSetAndNonFiniteFloatsAreRefused) {
  Prefs p{std::string(Prefs::memory_path)};
  std::vector<std::string> writes;
  p.set_write_listener([&](const std::string& k, const std::string& v) { writes.push_back(k + "=" + v); });
  p.set_int("coins", -7);
  p.set_float("volume", 0.1f);
  p.set_float("volume", 0.1f);  // unchanged, still a write the game made
  ::testing::internal::CaptureStderr();
  p.set_float("volume", std::numeric_limits<float>::quiet_NaN());
  p.set_float("volume", std::numeric_limits<float>::infinity());
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The listener gets the short text 0.1 and not the longer decimal expansion of the float. The
  // two refused values do not reach it, and the volume stays at 0.1.
  EXPECT_EQ(writes, (std::vector<std::string>{"coins=-7", "volume=0.1", "volume=0.1"}));
  EXPECT_EQ(p.get_float("volume"), 0.1f);
  EXPECT_EQ(count_lines(err), 2) << err;
}

TEST_F(PrefsFile, ValuesSurviveReopening) {
  const std::string db = path("prefs.db");
  const std::vector<std::pair<std::string, int32_t>> ints = {
      {"min", std::numeric_limits<int32_t>::min()}, {"max", std::numeric_limits<int32_t>::max()}, {"", 3},
      {"quote'd \"key\"", 4}, {"grúa/niveau 2", 5}};
  const std::vector<std::pair<std::string, float>> floats = {
      {"tenth", 0.1f}, {"tiny", std::numeric_limits<float>::denorm_min()},
      {"big", std::numeric_limits<float>::max()}, {"neg zero", -0.0f}};
  {
    // The scope closes this store before the second one opens, so the checks below read from disk
    // and not from memory.
    Prefs p(db);
    EXPECT_TRUE(p.persistent());
    for (const auto& [k, v] : ints) p.set_int(k, v);
    for (const auto& [k, v] : floats) p.set_float(k, v);
    // One key changes from int to float and the other from float to int, so a row left over from
    // the old kind would show up after reopening in either direction.
    p.set_int("switched", 9);
    p.set_float("switched", 1.25f);
    p.set_float("back", 1.0f);
    p.set_int("back", 11);
  }
  ::testing::internal::CaptureStderr();
  Prefs p(db);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(p.persistent());
  for (const auto& [k, v] : ints) EXPECT_EQ(p.get_int(k), v) << k;
  for (const auto& [k, v] : floats) {
    EXPECT_EQ(p.get_float(k), v) << k;
    // Negative zero compares equal to zero, so the sign has to be checked on its own.
    EXPECT_EQ(std::signbit(p.get_float(k)), std::signbit(v)) << k;
  }
  EXPECT_EQ(p.get_float("switched"), 1.25f);
  EXPECT_EQ(p.get_int("switched"), 0);
  EXPECT_EQ(p.get_int("back"), 11);
  EXPECT_EQ(p.get_float("back"), 0.0f);
  // Five ints, four floats and the two keys that changed kind make 11 entries.
  EXPECT_EQ(p.entries().size(), ints.size() + floats.size() + 2);
}

TEST_F(PrefsFile, DefaultPathFollowsXdgDataHomeThenHome) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  // Copied because the setenv calls below may invalidate what getenv returned. After that the old
  // pointers serve just to tell a variable that was unset from an empty one.
  const std::string saved_xdg = old_xdg ? old_xdg : "";
  const std::string saved_home = old_home ? old_home : "";

  // The trailing slash must not lead to a doubled separator in the resulting path.
  setenv("XDG_DATA_HOME", path("xdg/").c_str(), 1);
  setenv("HOME", path("home").c_str(), 1);
  const std::string from_xdg = Prefs::default_path();
  setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: ignored
  const std::string relative_xdg = Prefs::default_path();
  unsetenv("XDG_DATA_HOME");
  const std::string from_home = Prefs::default_path();

  // Restored ahead of the checks, and a variable that was not set before is removed again instead
  // of being left empty.
  old_xdg ? setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  old_home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");

  EXPECT_EQ(from_xdg, path("xdg/sitedrive/prefs.db"));
  EXPECT_EQ(relative_xdg, path("home/.local/share/sitedrive/prefs.db"));
  EXPECT_EQ(from_home, path("home/.local/share/sitedrive/prefs.db"));

  // Directories are created on first use.
  {
    Prefs p(from_xdg);
    EXPECT_TRUE(p.persistent());
    p.set_int("runs", 1);
  }
  EXPECT_EQ(Prefs(from_xdg).get_int("runs"), 1);
}

// Damaged stores: each fixture is something the game may find at its path.
struct DamageCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  bool ours = false;  // a store of ours, damaged: moved aside even at a path the player named
};

// Lets gtest name the case in its messages instead of dumping the bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class PrefsDamaged : public platform_test::ScratchDir, public ::testing::WithParamInterface<DamageCase> {};

// Opened without a claim on a given path, the store moves aside whatever it cannot use, whoever
// wrote it, and goes on with a fresh file that persists.
TEST_P(PrefsDamaged, IsMovedAsideWithOneWarningAndTheGameStartsEmpty) {
  const std::string db = path("prefs.db");
  GetParam().make(db);
  std::map<std::string, std::string> before;  // every file and its bytes
  for (const auto& name : files_in(dir_)) before[name] = read_file(path(name));

  ::testing::internal::CaptureStderr();
  {
    Prefs p(db);
    EXPECT_TRUE(p.entries().empty());
    EXPECT_EQ(p.get_int("coins"), 0);
    EXPECT_TRUE(p.persistent());
    p.set_int("coins", 5);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines(err), 1) << err;
  EXPECT_THAT(err, HasSubstr(db));
  EXPECT_THAT(err, HasSubstr("damaged"));

  // The old bytes sit untouched beside the new store, -wal/-shm files with them.
  const std::regex aside(R"(prefs\.db\.damaged-\d{8}-\d{6})");
  std::string moved;
  // The pattern has to match the whole name, so the moved -wal and -shm files, which carry a
  // suffix after the time, are not mistaken for the store itself.
  for (const auto& name : files_in(dir_))
    if (std::regex_match(name, aside)) moved = name;
  ASSERT_FALSE(moved.empty()) << "files: " << ::testing::PrintToString(files_in(dir_));
  EXPECT_THAT(err, HasSubstr(path(moved)));
  for (const auto& [name, bytes] : before) {
    // The suffix is carried over to the new name: prefs.db-wal without its first 8 characters is
    // -wal, which is then looked for behind the moved name.
    const std::string now = moved + name.substr(std::string("prefs.db").size());
    EXPECT_EQ(read_file(path(now)), bytes) << now;
  }

  ::testing::internal::CaptureStderr();
  Prefs reopened(db);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(reopened.get_int("coins"), 5);
}

// At a path the player named, a file that is not our store is refused untouched.
TEST_P(PrefsDamaged, AtAGivenPathOnlyOurOwnStoreIsMovedAside) {
  const std::string db = path("prefs.db");
  GetParam().make(db);
  std::map<std::string, std::string> before;
  for (const auto& name : files_in(dir_)) before[name] = read_file(path(name));

  ::testing::internal::CaptureStderr();
  {
    Prefs p(db, Prefs::Claim::GivenPath);
    // A refusal has a reason text, and a refused store still works for the session: the 5 set
    // below reads back although nothing is persistent.
    EXPECT_EQ(p.refusal().empty(), GetParam().ours) << p.refusal();
    EXPECT_EQ(p.persistent(), GetParam().ours);
    p.set_int("coins", 5);
    EXPECT_EQ(p.get_int("coins"), 5);
  }
  ::testing::internal::GetCapturedStderr();
  if (GetParam().ours) {
    // A store of ours is replaced at the given path, so the new value has to be there on the next
    // open.
    EXPECT_EQ(Prefs(db, Prefs::Claim::GivenPath).get_int("coins"), 5);
    return;
  }
  std::map<std::string, std::string> after;
  for (const auto& name : files_in(dir_)) after[name] = read_file(path(name));
  // Names and bytes are compared together, so a moved file or a new one beside it fails the test
  // as surely as a changed byte.
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsDamaged,
    ::testing::Values(
        DamageCase{"GarbageWithLogFiles",
                   [](const std::string& p) {
                     std::string junk;
                     // A fixed formula gives the same junk on each run, for example 0 for i = 0
                     // and 138 for i = 1.
                     for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 251);
                     write_file(p, junk);
                     write_file(p + "-wal", "not a log either");
                     write_file(p + "-shm", std::string(64, '\x01'));
                   }},
        DamageCase{"OtherProgramsDatabase",
                   [](const std::string& p) {
                     // A sound SQLite file, so opening it succeeds and the verdict has to come
                     // from its contents.
                     make_sqlite_file(p, "CREATE TABLE scores(player TEXT, points INTEGER);"
                                         "INSERT INTO scores VALUES('ana', 10);");
                   }},
        DamageCase{"PrefsTableOfAnotherShape",
                   [](const std::string& p) {
                     // Having a table called prefs is not enough; its columns have to fit as well.
                     make_sqlite_file(p, "CREATE TABLE prefs(name TEXT, data BLOB);"
                                         "INSERT INTO prefs VALUES('coins', x'01');");
                   }},
        DamageCase{"ScribbledPages",
                   [](const std::string& p) {
                     {
                       // The scope closes the store before its bytes are read back, so no open
                       // connection can write over the damage later.
                       Prefs prefs(p);
                       for (int i = 0; i < 300; ++i) prefs.set_int("key number " + std::to_string(i), i);
                     }
                     std::string bytes = read_file(p);
                     ASSERT_GT(bytes.size(), 4u * 4096u);
                     // Overwrites bytes 4096 to 12287 and keeps the first 4096, so the SQLite
                     // header is intact and the damage lies further in. The size check above makes
                     // sure that this range is inside the file.
                     for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i & 0xff));
                     write_file(p, bytes);
                   },
                   true}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Stores that cannot be written. These run in a child without the privilege to
// ignore file permissions, so they hold when the tests run as root.
struct UnwritableCase {
  const char* name;
  const char* store;  // inside the scratch directory
  bool has_saved_values;
  // Runs after the saved values are written and takes the write access away.
  std::function<void(const platform_test::ScratchDir& dir, const std::string& path)> make;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class PrefsUnwritable : public platform_test::ScratchDir, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(PrefsUnwritable, IsReportedOnceAndValuesLiveInMemory) {
  const auto& c = GetParam();
  const std::string db = path(c.store);
  platform_test::fs::create_directories(path("store"));
  if (c.has_saved_values) {
    Prefs p(db);
    p.set_int("coins", 40);
    p.set_float("volume", 0.5f);
  }
  // A file that does not exist reads as empty, so for the cases without saved values the last
  // check demands that no bytes have appeared there.
  const std::string saved_bytes = read_file(db);
  c.make(*this, db);

  // The child hands its findings back as text, because a failed expectation inside the fork would
  // not be counted in this process.
  const auto r = run_in_child(
      [&] {
        std::string f;
        Prefs p(db);
        if (c.has_saved_values && (p.get_int("coins") != 40 || p.get_float("volume") != 0.5f))
          f += "saved values were not read; ";
        // Six sets follow the open, yet one line on stderr is allowed for the whole run. The last
        // int is 100 + 4, hence the 104 below.
        for (int i = 0; i < 5; ++i) p.set_int("coins", 100 + i);
        p.set_float("volume", 0.75f);
        if (p.get_int("coins") != 104 || p.get_float("volume") != 0.75f) f += "set values not kept in memory; ";
        if (p.persistent()) f += "claims to be persistent; ";
        return f;
      },
      /*without_privileges=*/true);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.failures, "");
  EXPECT_EQ(count_lines(r.err), 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr(db));
  // The file on disk was left as it was.
  EXPECT_EQ(read_file(db), saved_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsUnwritable,
    ::testing::Values(
        UnwritableCase{"ReadOnlyDirectoryWithSavedStore", "store/prefs.db", true,
                       [](const platform_test::ScratchDir& d, const std::string&) {
                         // The store file itself stays writable here, but SQLite cannot create its
                         // journal files in a directory without write permission.
                         platform_test::fs::permissions(d.path("store"), platform_test::fs::perms(0555));
                       }},
        UnwritableCase{"ReadOnlyFile", "store/prefs.db", true,
                       [](const platform_test::ScratchDir&, const std::string& p) {
                         platform_test::fs::permissions(p, platform_test::fs::perms(0444));
                       }},
        UnwritableCase{"ReadOnlyDirectoryOnFirstStart", "store/prefs.db", false,
                       [](const platform_test::ScratchDir& d, const std::string&) {
                         platform_test::fs::permissions(d.path("store"), platform_test::fs::perms(0555));
                       }},
        UnwritableCase{"ParentIsAFile", "store/sub/prefs.db", false,
                       [](const platform_test::ScratchDir& d, const std::string&) {
                         // A plain file takes the place of the parent directory, so the directory
                         // for the store cannot be created.
                         write_file(d.path("store/sub"), "a file where a folder should be");
                       }}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

TEST_F(PrefsFile, WritesFailingOnAFullDiskAreKeptAndSavedOnceSpaceReturns) {
  const std::string db = path("prefs.db");
  { Prefs p(db); p.set_int("seed", 1); }
  const auto r = run_in_child([&] {
    std::string f;
    Prefs p(db);
    // Stand in for a full disk: files may not grow past 24 KiB.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error; by default the signal
    // would end the child.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Lowers the soft limit and keeps the hard one, so the child may raise it again without
    // privileges.
    const rlimit full{24 * 1024, limit.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &full) != 0) return std::string("setrlimit failed");
    for (int i = 0; i < 20; ++i) p.set_int("k" + std::to_string(i), i);
    if (p.persistent()) f += "claims to be persistent on a full disk; ";
    for (int i = 0; i < 20; ++i)
      if (p.get_int("k" + std::to_string(i)) != i) f += "k" + std::to_string(i) + " lost in memory; ";
    setrlimit(RLIMIT_FSIZE, &limit);
    // One further set is enough to bring the backlog to disk. persistent() is asked before the
    // destructor runs, so saving at exit cannot account for it.
    p.set_int("after", 1);
    if (!p.persistent()) f += "not persistent once space is back; ";
    return f;
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.failures, "");
  EXPECT_EQ(count_lines(r.err), 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr(db));

  Prefs p(db);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(p.get_int("k" + std::to_string(i)), i) << i;
  EXPECT_EQ(p.get_int("after"), 1);
}

// Another process holds the store's write lock while the game plays.
TEST_F(PrefsFile, WritesBlockedByAnotherLockAreSavedAtExitOrReportedAsLost) {
  const std::string db = path("prefs.db");
  { Prefs p(db); p.set_int("seed", 1); }
  // The order matters: the first round saves 10, and the second loses its 20, so the store must
  // hold 10 after both.
  for (bool released_before_exit : {true, false}) {
    SCOPED_TRACE(released_before_exit ? "released before exit" : "held through exit");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ::testing::internal::CaptureStderr();
    {
      Prefs p(db);
      // Kept short because in the second round the lock is still held when the destructor runs.
      p.set_exit_patience(std::chrono::milliseconds(300));
      // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
      // write. It comes after Prefs has opened, so the sets are blocked and not the opening.
      ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
      p.set_int("coins", released_before_exit ? 10 : 20);
      p.set_float("volume", 0.25f);
      EXPECT_FALSE(p.persistent());
      // No set follows the release, so the waiting values can reach the disk only through the
      // destructor.
      if (released_before_exit) sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Read after the scope, because the message about lost values is printed when the store
    // closes.
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (!released_before_exit) {
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      EXPECT_THAT(err, HasSubstr("could not be saved before exit"));
      EXPECT_THAT(err, HasSubstr("are lost: coins, volume"));
    }
    sqlite3_close(other);
    Prefs reopened(db);
    EXPECT_EQ(reopened.get_int("coins"), 10);  // saved at the first exit; the 20 of the second was lost
    // Both rounds set the same volume, so after the second this is the value saved by the first.
    EXPECT_EQ(reopened.get_float("volume"), 0.25f);
    EXPECT_EQ(reopened.get_int("seed"), 1);
  }
}

TEST_F(PrefsFile, EveryAcknowledgedWriteSurvivesSigkill) {
  const std::string db = path("prefs.db");
  for (int round = 0; round < 3; ++round) {
    // A prefix per round keeps values from an earlier round from passing for those of this one.
    const std::string prefix = "r" + std::to_string(round) + "_";
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(acks[0]);
      Prefs p(db);
      for (int32_t i = 0; i < 1000000; ++i) {
        p.set_int(prefix + std::to_string(i), i);
        p.set_float(prefix + "last", static_cast<float>(i));
        // Sent after both sets have returned, so a number that the parent reads stands for values
        // that must be on disk. A write this small to a pipe is not split.
        if (write(acks[1], &i, sizeof i) != sizeof i) _exit(2);
      }
      _exit(0);
    }
    // Without this the parent would hold the pipe open itself, and the read loop after the kill
    // would not end.
    close(acks[1]);
    int32_t value = -1;
    int32_t last_acked = -1;
    // Kill it at a different point each round, mid-write as likely as not.
    const int kill_after = 20 + round * 15;
    for (int n = 0; n < kill_after && read(acks[0], &value, sizeof value) == sizeof value; ++n) last_acked = value;
    // Numbers may still be queued in the pipe when the child dies. The loop after the kill drains
    // them, so that last_acked is the true last one.
    kill(child, SIGKILL);
    while (read(acks[0], &value, sizeof value) == sizeof value) last_acked = value;
    close(acks[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended before it was killed";
    // Numbers start at 0, so 20 acknowledgements mean that the last is at least 19.
    ASSERT_GE(last_acked, kill_after - 1);

    ::testing::internal::CaptureStderr();
    Prefs p(db);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    for (int32_t i = 0; i <= last_acked; ++i) ASSERT_EQ(p.get_int(prefix + std::to_string(i)), i) << prefix << i;
    // The child may have stored one more value and died before reporting it, so a larger number is
    // allowed here.
    EXPECT_GE(p.get_float(prefix + "last"), static_cast<float>(last_acked));
  }
}

namespace {

// The game's writes in play, numbered: slider moves and level passes (the level
// flag and the cash), each with a value that tells its number.
struct GameWrite {
  std::string key;
  bool is_float;
  int32_t i;
  float f;
};
// The key follows from n % 3: 5 gives levels1 with value 5, since 5 / 3 is 1. Later numbers return
// to the same keys, as 65 does to levels1, so a lost or reordered write leaves a wrong value
// behind.
GameWrite game_write(int32_t n) {
  switch (n % 3) {
    case 0: return {"Music", true, 0, static_cast<float>(n % 997) / 997.0f};
    case 1: return {"TotalCash", false, n, 0};
    default: return {"levels" + std::to_string(n / 3 % 20), false, n, 0};
  }
}
using StoreState = std::map<std::string, std::pair<int32_t, float>>;
// Puts zero in the field of the other kind, as the entries of the store do, so that the two maps
// can be compared directly.
void apply_write(StoreState& s, const GameWrite& w) { s[w.key] = {w.is_float ? 0 : w.i, w.is_float ? w.f : 0.0f}; }
StoreState read_state(const Prefs& p) {
  StoreState s;
  for (const auto& e : p.entries()) s[e.key] = {e.i, e.f};
  return s;
}

}  // namespace

// Fifty kills at random moments of play: each time the store opens cleanly and
// holds exactly the writes up to the last one acknowledged (or the one in flight).
TEST_F(PrefsFile, FiftyKillsMidPlayLeaveExactlyTheWritesUpToTheLastOneInOrder) {
  const std::string db = path("prefs.db");
  const unsigned seed = std::random_device{}();
  // The trace names the seed, from which the kill counts can be repeated, though not the exact
  // moment of a kill.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  StoreState committed;  // what the store must hold after the earlier rounds
  int32_t next = 0;      // number of the next write
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Zero is allowed, so the kill may also fall while the child is still opening the store.
    const int kill_after = std::uniform_int_distribution<int>(0, 12)(rng);
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const int32_t first = next;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(acks[0]);
      Prefs p(db);
      // The loop has no end of its own, so a child that was not ended by a signal points to a
      // failed write.
      for (int32_t n = first;; ++n) {
        const GameWrite w = game_write(n);
        if (w.is_float) p.set_float(w.key, w.f);
        else p.set_int(w.key, w.i);
        if (write(acks[1], &n, sizeof n) != sizeof n) _exit(2);
      }
    }
    close(acks[1]);
    // Starting one below the first number makes a round without acknowledgements work: no write is
    // applied to upto, and one_more adds the first.
    int32_t value = -1, last_acked = first - 1;
    for (int k = 0; k < kill_after && read(acks[0], &value, sizeof value) == sizeof value; ++k) last_acked = value;
    kill(child, SIGKILL);
    while (read(acks[0], &value, sizeof value) == sizeof value) last_acked = value;
    close(acks[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    ::testing::internal::CaptureStderr();
    Prefs p(db);
    ASSERT_EQ(::testing::internal::GetCapturedStderr(), "") << "the store did not open cleanly";
    ASSERT_TRUE(p.persistent());
    const StoreState found = read_state(p);
    // The child starts a write after reporting the one before, so at most one can be on disk
    // unreported and two candidate states suffice. With first 30 and last_acked 33, the store
    // holds 30 to 33, or also 34.
    StoreState upto = committed;
    for (int32_t n = first; n <= last_acked; ++n) apply_write(upto, game_write(n));
    StoreState one_more = upto;
    apply_write(one_more, game_write(last_acked + 1));
    if (found == upto) {
      next = last_acked + 1;
    } else {
      ASSERT_EQ(found, one_more) << "the store holds values that were not written in this order";
      // The unreported write did land, so its number is used up and the next round starts after
      // it.
      next = last_acked + 2;
    }
    committed = found;
  }
}

