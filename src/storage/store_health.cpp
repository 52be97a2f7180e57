#include "storage/store_health.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "obs/log.h"
#include "obs/report.h"
#include "storage/sidecar.h"
#include "util/atomic_file.h"

namespace storage {

void StoreHealth::note(const DbError& error) {
  if (!error.is_sqlite(SQLITE_CORRUPT) && !error.is_sqlite(SQLITE_NOTADB)) return;
  if (damaged_.exchange(true)) return;
  obs::log(obs::Level::warning, "storage",
           fmt::format("database at {} is damaged ({}); it will be set aside at the next start",
                       path_.string(), error.text()));
  obs::capture_message("storage.damaged",
                       {{"error_type", "DbError"}, {"error_code", std::to_string(error.code())}},
                       error.text(), obs::Level::error);
  if (auto marked = util::write_file_atomic(mark_of(path_), error.text(), {.flush_directory = true}); !marked)
    obs::log(obs::Level::warning, "storage",
             fmt::format("could not mark the damaged database: {}", marked.error()));
}

DbError StoreHealth::refusal() {
  return DbError::sqlite(SQLITE_CORRUPT);
}

std::filesystem::path StoreHealth::mark_of(const std::filesystem::path& store_path) {
  return sidecar(store_path, ".damaged");
}

}  // namespace storage
