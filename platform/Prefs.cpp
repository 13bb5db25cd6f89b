#include "platform/Prefs.h"

#include "engine/core/Log.h"
#include "platform/host/StoreSync.h"

#include <sqlite3.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kind_int = "int";
constexpr const char* kind_float = "float";

// A store either opens, is damaged (not ours, or corrupt: move it aside), or
// cannot be used right now (permissions, disk, locks: leave the file alone).
enum class OpenStatus { Ok, Damaged, Unavailable };

struct OpenResult {
  OpenStatus status = OpenStatus::Ok;
  std::string reason;
  bool ours = false;  // our prefs table was seen: damage inside it is ours to clear
};

OpenStatus status_for(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenStatus::Damaged : OpenStatus::Unavailable;
}

OpenResult failure(sqlite3* db, int rc) {
  return {status_for(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Finalizes on every path out of a function.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int prepare_rc() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

std::string column_text(sqlite3_stmt* s, int col) {
  const unsigned char* t = sqlite3_column_text(s, col);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// The file holds our table, or nothing at all (a new or emptied file).
OpenResult check_schema(sqlite3* db, bool& has_table) {
  has_table = false;
  Statement info(db, "PRAGMA table_info(prefs)");
  if (info.prepare_rc() != SQLITE_OK) return failure(db, info.prepare_rc());
  static const char* expected[] = {"key", "kind", "value"};
  int columns = 0;
  bool shape_ok = true;
  int rc;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    const std::string name = column_text(info.get(), 1);
    const int pk = sqlite3_column_int(info.get(), 5);
    if (columns >= 3 || name != expected[columns] || (pk != 0) != (columns == 0)) shape_ok = false;
    ++columns;
  }
  if (rc != SQLITE_DONE) return failure(db, rc);
  if (columns > 0) {
    if (!shape_ok || columns != 3) return {OpenStatus::Damaged, "its prefs table has an unexpected shape"};
    has_table = true;
    return {OpenStatus::Ok, "", true};
  }
  Statement count(db, "SELECT count(*) FROM sqlite_master");
  if (count.prepare_rc() != SQLITE_OK) return failure(db, count.prepare_rc());
  rc = sqlite3_step(count.get());
  if (rc != SQLITE_ROW) return failure(db, rc);
  if (sqlite3_column_int(count.get(), 0) != 0) return {OpenStatus::Damaged, "it holds other tables, not settings"};
  return {};
}

OpenResult quick_check(sqlite3* db) {
  Statement check(db, "PRAGMA quick_check(1)");
  if (check.prepare_rc() != SQLITE_OK) return failure(db, check.prepare_rc());
  const int rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return failure(db, rc);
  const std::string verdict = column_text(check.get(), 0);
  if (verdict != "ok") return {OpenStatus::Damaged, "integrity check failed: " + verdict};
  return {};
}

template <class Values>
OpenResult load_rows(sqlite3* db, Values& values, int& skipped) {
  Statement rows(db, "SELECT key, kind, value FROM prefs");
  if (rows.prepare_rc() != SQLITE_OK) return failure(db, rows.prepare_rc());
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = rows.get();
    const std::string key = column_text(s, 0);
    const std::string kind = column_text(s, 1);
    const int type = sqlite3_column_type(s, 2);
    typename Values::mapped_type v;
    if (kind == kind_int && type == SQLITE_INTEGER) {
      const sqlite3_int64 n = sqlite3_column_int64(s, 2);
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
        ++skipped;
        continue;
      }
      v.i = static_cast<int32_t>(n);
    } else if (kind == kind_float && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      v.is_float = true;
      v.f = static_cast<float>(sqlite3_column_double(s, 2));
      if (!std::isfinite(v.f)) {
        ++skipped;
        continue;
      }
    } else {
      ++skipped;
      continue;
    }
    values[key] = v;
  }
  if (rc != SQLITE_DONE) return failure(db, rc);
  return {};
}

// SQLite replays or deletes -wal/-shm files beside a file it cannot read, so a
// file that is plainly not a database is caught before SQLite opens it.
bool lacks_database_header(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;  // missing or unreadable: not ours to judge
  char header[100];
  in.read(header, sizeof header);
  const std::streamsize got = in.gcount();
  if (got == 0) return false;  // an empty file is an empty store
  return got < static_cast<std::streamsize>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0;
}

// Log lines stay one line even when SQLite's messages do not.
std::string one_line(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// Opens `name` and reads every value. With `writable` the connection is set up
// for saving (WAL, full sync, table created); otherwise it is only read.
template <class Values>
OpenResult open_store(const std::string& name, int flags, bool writable, sqlite3*& db, Values& values,
                      int& skipped) {
  db = nullptr;
  values.clear();
  skipped = 0;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) return failure(db, rc);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 250);
  if (writable && sqlite3_db_readonly(db, "main") == 1) return {OpenStatus::Unavailable, "the file is read-only"};
  // Look before changing anything: a file that is not ours is moved aside untouched.
  bool has_table = false;
  OpenResult r = check_schema(db, has_table);
  if (r.status != OpenStatus::Ok) return r;
  r = quick_check(db);
  r.ours = has_table;
  if (r.status != OpenStatus::Ok) return r;
  if (writable) {
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc);
    // FULL syncs the log on every commit: saved state also survives power loss.
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc);
  }
  if (!has_table) {
    if (!writable) return {};
    rc = sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL)", nullptr,
                      nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc);
    return {};
  }
  return load_rows(db, values, skipped);
}

void close_quietly(sqlite3*& db) {
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

// SQLite URI for reading a file we may not write; '%', '?' and '#' are escaped.
std::string read_only_uri(const std::string& path, bool immutable) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static const char hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += hex[static_cast<unsigned char>(c) >> 4];
      uri += hex[static_cast<unsigned char>(c) & 15];
    } else {
      uri += c;
    }
  }
  uri += immutable ? "?immutable=1" : "?mode=ro";
  return uri;
}

std::string timestamp_now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool exists(const std::string& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Renames the store (and its -wal/-shm files) to `<path>.damaged-<time>`.
// Returns the new name, or an empty string with `error` set.
std::string move_aside(const std::string& path, std::string& error) {
  const std::string base = path + ".damaged-" + timestamp_now();
  std::string target = base;
  for (int n = 2; exists(target); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* side : {"-wal", "-shm"}) {
    if (!exists(path + side)) continue;
    fs::rename(path + side, target + side, ec);
    // A log left behind would be replayed into the fresh store; drop it.
    if (ec) fs::remove(path + side, ec);
  }
  return target;
}

std::string value_text(bool is_float, int32_t i, float f) {
  if (!is_float) return std::to_string(i);
  char buf[32];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
#else
  // Older standard libraries lack floating-point to_chars: the fewest digits that read back.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return buf;
#endif
}

std::string trim_trailing_slashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::string Prefs::default_path() {
  std::string base;
  // XDG asks for relative values to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = trim_trailing_slashes(xdg);
  } else {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] != '\0') {
      home = h;
    } else {
      passwd pw{};
      passwd* found = nullptr;
      char buf[4096];
      if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) home = found->pw_dir;
    }
    base = home.empty() ? "." : trim_trailing_slashes(home) + "/.local/share";
  }
  return base + "/sitedrive/prefs.db";
}

Prefs::Prefs(std::string path, Claim claim) : path_(std::move(path)), claim_(claim) {
  in_memory_ = path_ == memory_path;
  if (!in_memory_) open();
}

Prefs::~Prefs() {
  // Last chance for values whose writes failed earlier (another process may be
  // holding the lock for a moment): retry for a bounded time, then say so.
  if (db_ && !unsaved_.empty()) {
    const auto give_up = std::chrono::steady_clock::now() + exit_patience_;
    sqlite3_busy_timeout(db_, static_cast<int>(std::min<long long>(exit_patience_.count(), 1000)));
    reported_unwritable_ = true;  // the outcome is reported below, once
    bool saved = write_rows(unsaved_);
    // Only a lock is worth waiting for; a full disk or a damaged file stays so.
    auto locked = [this] { return last_write_rc_ == SQLITE_BUSY || last_write_rc_ == SQLITE_LOCKED; };
    while (!saved && locked() && std::chrono::steady_clock::now() < give_up) saved = write_rows(unsaved_);
    if (saved) {
      unsaved_.clear();
    } else {
      std::string keys;
      for (const auto& k : unsaved_) keys += (keys.empty() ? "" : ", ") + k;
      engine::log_error("settings store " + path_ + ": " + std::to_string(unsaved_.size()) +
                        " changed setting(s) could not be saved before exit (" + one_line(sqlite3_errmsg(db_)) +
                        ") and are lost: " + keys);
    }
  }
  close_db();
}

void Prefs::close_db() { close_quietly(db_); }

void Prefs::open() {
  const fs::path parent = fs::path(path_).parent_path();
  std::error_code dir_error;
  if (!parent.empty()) fs::create_directories(parent, dir_error);

  const int rw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int skipped = 0;
  OpenResult r;
  std::error_code type_error;
  const fs::file_type type = fs::status(path_, type_error).type();
  if (claim_ == Claim::GivenPath && type != fs::file_type::not_found && type != fs::file_type::regular && !type_error) {
    r = {OpenStatus::Damaged, "it is not a regular file"};
  } else if (lacks_database_header(path_)) {
    r = {OpenStatus::Damaged, "file is not a database"};
  } else {
    r = open_store(path_, rw, true, db_, values_, skipped);
  }
  r.reason = one_line(r.reason);
  if (r.status == OpenStatus::Damaged && claim_ == Claim::GivenPath && !r.ours) {
    // Not ours to move: refuse it and leave every byte where it is.
    close_db();
    values_.clear();
    refusal_ = "it holds something other than a SiteDrive settings store (" + r.reason + ")";
    reported_unwritable_ = true;
    return;
  }
  if (r.status == OpenStatus::Damaged) {
    close_db();
    std::string error;
    const std::string moved = move_aside(path_, error);
    if (moved.empty()) {
      engine::log_warn("settings store " + path_ + " is damaged (" + r.reason + ") and could not be moved aside (" +
                       error + "); starting with empty settings that will not be saved");
      reported_unwritable_ = true;
      values_.clear();
      return;
    }
    engine::log_warn("settings store " + path_ + " was damaged (" + r.reason + "); moved it to " + moved +
                     " and starting with empty settings");
    r = open_store(path_, rw, true, db_, values_, skipped);
    if (r.status != OpenStatus::Ok) {
      // Saving is out; the damage was already reported, so stay quiet.
      reported_unwritable_ = true;
      close_db();
      values_.clear();
      return;
    }
  }
  if (r.status == OpenStatus::Unavailable) {
    close_db();
    // Keep what was saved before, even if nothing new can be saved.
    sqlite3* reader = nullptr;
    const int ro = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    OpenResult rr = open_store(read_only_uri(path_, false), ro, false, reader, values_, skipped);
    if (rr.status != OpenStatus::Ok) {
      close_quietly(reader);
      rr = open_store(read_only_uri(path_, true), ro, false, reader, values_, skipped);
    }
    close_quietly(reader);
    if (rr.status != OpenStatus::Ok) values_.clear();
    std::string reason = r.reason;
    if (dir_error) reason += "; cannot create " + parent.string() + ": " + dir_error.message();
    report_unwritable(reason);
  }
  if (skipped > 0)
    engine::log_warn("settings store " + path_ + ": ignored " + std::to_string(skipped) + " unreadable entries");
}

void Prefs::report_unwritable(std::string_view reason) {
  if (reported_unwritable_) return;
  reported_unwritable_ = true;
  engine::log_warn("cannot save settings to " + path_ + " (" + std::string(reason) +
                   "); changes are kept in memory for this session");
}

bool Prefs::persistent() const { return db_ != nullptr && unsaved_.empty(); }

int32_t Prefs::get_int(std::string_view key) const {
  const auto it = values_.find(key);
  return it != values_.end() && !it->second.is_float ? it->second.i : 0;
}

float Prefs::get_float(std::string_view key) const {
  const auto it = values_.find(key);
  return it != values_.end() && it->second.is_float ? it->second.f : 0.0f;
}

void Prefs::set_int(std::string_view key, int32_t v) {
  Value value;
  value.i = v;
  store(key, value);
}

void Prefs::set_float(std::string_view key, float v) {
  if (!std::isfinite(v)) {
    engine::log_warn("refusing to save a non-finite value for setting '" + std::string(key) + "'");
    return;
  }
  Value value;
  value.is_float = true;
  value.f = v;
  store(key, value);
}

void Prefs::store(std::string_view key, Value v) {
  std::string name(key);
  auto it = values_.find(key);
  const bool same = it != values_.end() && it->second.is_float == v.is_float &&
                    (v.is_float ? std::memcmp(&it->second.f, &v.f, sizeof v.f) == 0 : it->second.i == v.i);
  if (it == values_.end()) {
    values_.emplace(name, v);
  } else {
    it->second = v;
  }
  if (db_) {
    bool pending = false;
    for (const auto& k : unsaved_) pending = pending || k == name;
    if (!same || !unsaved_.empty()) {
      // Earlier failed writes ride along, so nothing is lost once saving works again.
      std::vector<std::string> keys = unsaved_;
      if (!pending) keys.push_back(name);
      if (write_rows(keys)) {
        unsaved_.clear();
      } else {
        unsaved_ = std::move(keys);
      }
    }
  }
  if (listener_) listener_(name, value_text(v.is_float, v.i, v.f));
}

bool Prefs::write_rows(const std::vector<std::string>& keys) {
  const bool batch = keys.size() > 1;
  int rc = SQLITE_OK;
  if (batch) rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    Statement put(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?, ?, ?)");
    rc = put.prepare_rc();
    for (size_t n = 0; rc == SQLITE_OK && n < keys.size(); ++n) {
      const auto it = values_.find(keys[n]);
      if (it == values_.end()) continue;
      sqlite3_stmt* s = put.get();
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 2, it->second.is_float ? kind_float : kind_int, -1, SQLITE_STATIC);
      if (it->second.is_float) {
        sqlite3_bind_double(s, 3, it->second.f);
      } else {
        sqlite3_bind_int64(s, 3, it->second.i);
      }
      rc = sqlite3_step(s);
      rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
  }
  if (rc == SQLITE_OK && batch) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  last_write_rc_ = rc & 0xff;
  if (rc == SQLITE_OK) {
    host::store_committed();
    return true;
  }
  const std::string reason = one_line(sqlite3_errmsg(db_));
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  report_unwritable(reason);
  return false;
}

std::vector<Prefs::Entry> Prefs::entries() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, v] : values_)
    out.push_back({key, v.is_float, v.is_float ? 0 : v.i, v.is_float ? v.f : 0.0f});
  return out;
}

void Prefs::set_write_listener(std::function<void(const std::string& key, const std::string& value_text)> listener) {
  listener_ = std::move(listener);
}

}  // namespace platform
