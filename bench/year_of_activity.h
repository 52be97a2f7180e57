#pragma once
// A year of one-row-per-minute activity (525,600 rows) written into a capture store in one
// transaction, for the benchmarks that read it back.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "storage/connection.h"
#include "storage/db.h"
#include "storage/transaction.h"
#include "util/uuid.h"

namespace bench {

constexpr std::int64_t kYearStart = 1'735'689'600;  // 2025-01-01 00:00 UTC
constexpr std::int64_t kMinutes = 525'600;
constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kYearEnd = kYearStart + kMinutes * 60;

inline const char* const kApps[] = {"Editor",   "Terminal",    "Browser", "Mail",   "Chat",
                                    "Calendar", "Notes",       "Music",   "Files",  "Settings",
                                    "Preview",  "Spreadsheet", "Slides",  "Design", "Database",
                                    "Console",  "Maps",        "Photos",  "Video",  "Tasks"};

[[noreturn]] inline void die(const std::string& what) {
  std::fprintf(stderr, "benchmark set-up: %s\n", what.c_str());
  std::exit(1);
}

// Creates the store at `path` (schema included) and fills it with the year.
inline void write_year_of_activity(const std::filesystem::path& path) {
  if (!storage::Db::open(path)) die("cannot create the store");
  auto connection = storage::Connection::open(path, SQLITE_OPEN_READWRITE);
  if (!connection) die(connection.error().text());
  auto transaction = storage::Transaction::begin(*connection);
  auto insert = connection->prepare(
      "INSERT INTO activity_sample (ts, app_name, window_title, pid, duration_s, client_uuid, synced, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)");
  if (!transaction || !insert) die("cannot prepare the bulk insert");
  for (std::int64_t minute = 0; minute < kMinutes; ++minute) {
    std::int64_t ts = kYearStart + minute * 60;
    const char* app = kApps[(minute * 7 + minute / 45) % std::size(kApps)];
    auto title = std::string(app) + " - document " + std::to_string(minute % 997);
    if (!insert->bind_all(ts, app, title, std::int64_t{1000 + minute % 50}, std::int64_t{60},
                          util::Uuid::v4().str(), ts) ||
        !insert->run() || !insert->reset()) {
      die("bulk insert failed");
    }
  }
  if (!transaction->commit()) die("bulk commit failed");
}

}  // namespace bench
