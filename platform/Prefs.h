// Prefs: the game's saved state as a small key-value store of 32-bit ints and
// floats. Values live in memory and every set is committed to an SQLite file
// straight away (WAL, one transaction per write), so progress survives the game
// being killed at any moment.
//
// The store never stops the game: a damaged file at the game's own store path is
// moved aside as `<file>.damaged-YYYYMMDD-HHMMSS` and the game starts with empty
// values; a store that cannot be written is reported once and the game carries on
// with the values in memory (and keeps trying to save them on later writes, and
// for a while at exit, as when another process holds the store's lock).
//
// A path the player names (`--prefs`) may hold anything: there only a store of
// ours that is damaged is moved aside. Any other file (a text file, another
// program's database) is refused and left exactly as it was.
//
// Not thread-safe: use it from the main thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform {

class Prefs {
 public:
  // $XDG_DATA_HOME/sitedrive/prefs.db, else $HOME/.local/share/sitedrive/prefs.db.
  static std::string default_path();
  // Path of a store that lives only in memory (tests, headless runs).
  static constexpr std::string_view memory_path = ":memory:";

  // Who chose the path: the game (its default location, a test's scratch file)
  // or the player, whose file may be anything.
  enum class Claim { GamePath, GivenPath };

  // Opens (creating directories and the file as needed) or recovers the store.
  explicit Prefs(std::string path, Claim claim = Claim::GamePath);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Absent keys and keys holding the other kind read as 0.
  int32_t get_int(std::string_view key) const;
  float get_float(std::string_view key) const;
  // Setting a key with the other kind replaces it. NaN and infinities are
  // refused with a warning (they would poison the saved state for good).
  void set_int(std::string_view key, int32_t v);
  void set_float(std::string_view key, float v);

  struct Entry {
    std::string key;
    bool is_float;
    int32_t i;  // 0 for floats
    float f;    // 0 for ints
  };
  std::vector<Entry> entries() const;  // sorted by key

  const std::string& path() const { return path_; }
  // A given path that holds something other than our store: why it was refused
  // (empty otherwise). The file is untouched and the values live in memory.
  const std::string& refusal() const { return refusal_; }

  // How long the last save at exit waits for another process's lock (default 3 s).
  void set_exit_patience(std::chrono::milliseconds patience) { exit_patience_ = patience; }
  // True while every value is saved in a file: false for memory stores and
  // while writes are failing.
  bool persistent() const;

  // Called after every accepted set with the key and the value as text.
  void set_write_listener(std::function<void(const std::string& key, const std::string& value_text)> listener);

 private:
  struct Value {
    bool is_float = false;
    int32_t i = 0;
    float f = 0.0f;
  };

  void open();
  void store(std::string_view key, Value v);
  bool write_rows(const std::vector<std::string>& keys);
  void report_unwritable(std::string_view reason);
  void close_db();

  std::string path_;
  Claim claim_;
  std::string refusal_;
  std::chrono::milliseconds exit_patience_{3000};
  int last_write_rc_ = 0;  // primary SQLite code of the last write
  bool in_memory_ = false;
  sqlite3* db_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  std::vector<std::string> unsaved_;  // keys whose last write did not reach the file
  bool reported_unwritable_ = false;
  std::function<void(const std::string&, const std::string&)> listener_;
};

}  // namespace platform
