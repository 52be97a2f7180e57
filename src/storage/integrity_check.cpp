#include "storage/integrity_check.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "obs/log.h"
#include "storage/connection.h"
#include "util/clock.h"

namespace storage {

DbStatus run_quick_check(const std::filesystem::path& path, const std::shared_ptr<StoreHealth>& health,
                         std::stop_token stop) {
  auto connection = Connection::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!connection) return connection.error();
  connection->watch(health);
  if (auto set = connection->set_busy_timeout(std::chrono::seconds(5)); !set) return set.error();
  auto check = connection->prepare("PRAGMA quick_check(1)");
  if (!check) return check.error();
  const std::stop_callback interrupt(stop, [&connection] { connection->interrupt(); });
  auto verdict = check->step();
  if (!verdict) return health->damaged() ? DbStatus{} : DbStatus{verdict.error()};
  const std::string_view first = *verdict ? check->column_text(0) : std::string_view("no answer");
  if (first != "ok") health->note(DbError::sqlite(SQLITE_CORRUPT, fmt::format("integrity check: {}", first)));
  return {};
}

IntegrityCheck::IntegrityCheck(std::filesystem::path path, std::shared_ptr<StoreHealth> health,
                               std::chrono::milliseconds delay)
    : thread_([path = std::move(path), health = std::move(health), delay](std::stop_token stop) {
        if (!util::system_clock().sleep_for(delay, stop)) return;
        auto checked = run_quick_check(path, health, stop);
        if (!checked && !checked.error().is_sqlite(SQLITE_INTERRUPT))
          obs::log(
              obs::Level::warning, "storage",
              fmt::format("could not check the database at {} ({})", path.string(), checked.error().text()));
      }) {}

}  // namespace storage
