#pragma once
// A second, raw connection to a store file, for tests that build old stores, look at the schema
// or hold locks behind the back of the Db under test.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/connection.h"

namespace support {

// The row tables of a capture store, by name.
inline const std::vector<std::string> kRowTables = {"activity_sample", "browser_visit", "keystroke_bucket",
                                                    "screenshot"};

class SqliteProbe {
 public:
  explicit SqliteProbe(const std::filesystem::path& path);

  // Each fails the current test on an SQLite error.
  void exec(const std::string& sql);
  std::int64_t integer(const std::string& sql);
  std::vector<std::string> texts(const std::string& sql);  // first column of every row, NULL as "NULL"

  storage::Connection& connection() { return connection_; }

 private:
  storage::Connection connection_;
};

}  // namespace support
