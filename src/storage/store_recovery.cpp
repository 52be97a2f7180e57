#include "storage/store_recovery.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "obs/log.h"
#include "obs/report.h"
#include "storage/connection.h"
#include "storage/free_space.h"
#include "storage/salvage.h"
#include "storage/salvage_record.h"
#include "storage/schema.h"
#include "storage/sidecar.h"
#include "storage/store_health.h"
#include "util/atomic_file.h"

namespace storage {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxAsideNames = 10000;
constexpr std::uint64_t kLeastRoom = 8 << 20;  // what an opening and its first writes may take

void warn(std::string_view message) {
  obs::log(obs::Level::warning, "storage", message);
}

void reach(const RecoveryHook& hook, RecoveryStep step) {
  if (hook) hook(step);
}

DbError io_error(std::string_view what) {
  return DbError::sqlite(SQLITE_IOERR, std::string(what));
}

fs::path salvage_file(const fs::path& path) {
  return sidecar(path, ".salvage-tmp");
}

// Whether anything, even a dangling link or a file that cannot be looked at, has this name.
bool present(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

bool present_with_side_files(const fs::path& path) {
  return present(path) || present(sidecar(path, "-wal")) || present(sidecar(path, "-shm"));
}

std::string aside_suffix(int number) {
  return number ? fmt::format(".corrupt.{}", number) : std::string(".corrupt");
}

// The first set-aside name that neither an earlier set-aside file nor its side files use.
std::optional<fs::path> free_aside_name(const fs::path& path) {
  for (int number = 0; number < kMaxAsideNames; ++number) {
    auto name = sidecar(path, aside_suffix(number));
    if (!present_with_side_files(name)) return name;
  }
  return std::nullopt;
}

// The set-aside file a pending record names, when it is one of ours: "<store>.corrupt" or
// "<store>.corrupt.<number>" beside the store. What the record holds never leads elsewhere.
std::optional<fs::path> recorded_aside(const fs::path& path, std::string_view name) {
  const std::string first = path.filename().string() + aside_suffix(0);
  if (!name.starts_with(first)) return std::nullopt;
  const auto number = name.substr(first.size());
  const bool numbered =
      number.size() > 1 && number.size() <= 6 && number[0] == '.' &&
      std::all_of(number.begin() + 1, number.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!number.empty() && !numbered) return std::nullopt;
  return path.parent_path() / std::string(name);
}

void remove_salvage_file(const fs::path& path) {
  for (std::string_view suffix : {"", "-journal", "-wal", "-shm"}) {
    std::error_code error;
    fs::remove(sidecar(salvage_file(path), suffix), error);
  }
}

void remove_record(const fs::path& path) {
  std::error_code error;
  fs::remove(pending_record_of(path), error);
  if (error) warn(fmt::format("could not remove {}: {}", pending_record_of(path).string(), error.message()));
}

// Moves "-wal" and "-shm" along with the set-aside file, never over one it already has; what
// cannot be moved is deleted, so that it never meets the fresh store.
void move_side_files(const fs::path& path, const fs::path& moved) {
  for (std::string_view suffix : {"-wal", "-shm"}) {
    auto side = sidecar(path, suffix);
    if (!present(side)) continue;
    std::error_code error;
    if (!present(sidecar(moved, suffix))) fs::rename(side, sidecar(moved, suffix), error);
    if (!error && !present(side)) continue;
    fs::remove(side, error);
    if (error) warn(fmt::format("stale {} left behind: {}", side.string(), error.message()));
  }
}

DbStatus flush_directory_of(const fs::path& path) {
  if (auto flushed = util::flush_directory(path.parent_path()); !flushed) return io_error(flushed.error());
  return {};
}

// A store of one file with no WAL beside it, so that renaming it carries every committed row; each
// commit is on the disk when it returns. It carries the salvage's mark from its first commit on.
DbResult<SalvageCount> salvage_into(const fs::path& temp, const fs::path& aside, std::uint32_t mark,
                                    const RecoveryHook& hook) {
  auto fresh = Connection::open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  if (!fresh) return fresh.error();
  const auto setup = fmt::format(
      "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; PRAGMA application_id = {}", mark);
  if (auto set = fresh->exec(setup.c_str()); !set) return set.error();
  if (auto migrated = migrate(*fresh); !migrated) return migrated.error();
  return salvage_rows(aside, *fresh, [&] { reach(hook, RecoveryStep::copying); });
}

std::uint64_t size_or_zero(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : size;
}

// What the copy of `aside` may take, with room to spare for the store's first writes and for others.
std::uint64_t room_to_salvage(const fs::path& aside) {
  const auto size = size_or_zero(aside) + size_or_zero(sidecar(aside, "-wal"));
  return size + size / 8 + kLeastRoom;
}

// Refuses a salvage that would fill the file system: it would fail part-way after filling it for
// everyone, again at every try.
DbStatus check_room(const fs::path& path, const fs::path& aside) {
  const auto wanted = room_to_salvage(aside);
  const auto free = free_bytes(path.parent_path());
  if (!free || *free >= wanted) return {};
  return DbError::sqlite(SQLITE_FULL,
                         fmt::format("not enough free space to salvage {}: {} bytes wanted, {} free; "
                                     "the next opening tries again",
                                     aside.string(), wanted, *free));
}

void report(const SalvageCount& count, const fs::path& aside) {
  const auto lost = count.lost ? std::to_string(*count.lost) : std::string("an unknown number of");
  const auto summary = fmt::format("{} rows recovered, {} rows lost", count.recovered, lost);
  warn(fmt::format("salvaged the damaged database {}: {}", aside.string(), summary));
  obs::capture_message("storage.salvaged",
                       {{"recovered", std::to_string(count.recovered)},
                        {"lost", count.lost ? std::to_string(*count.lost) : "unknown"}},
                       summary, obs::Level::warning);
}

// Steps 3 to 5: the set-aside file is in place and the store's name is free.
DbStatus salvage_into_place(const fs::path& path, const fs::path& aside, std::uint32_t mark,
                            const RecoveryHook& hook) {
  remove_salvage_file(path);  // what a salvage cut short left
  if (auto room = check_room(path, aside); !room) return room;
  auto count = salvage_into(salvage_file(path), aside, mark, hook);
  if (!count) {
    remove_salvage_file(path);
    const DbError& failed = count.error();
    auto text = fmt::format("could not salvage rows from {} ({}); the next opening tries again",
                            aside.string(), failed.text());
    return failed.kind() == DbError::Kind::sqlite ? DbError::sqlite(failed.code(), std::move(text))
                                                  : DbError::binding(std::move(text));
  }
  reach(hook, RecoveryStep::copied);
  report(*count, aside);
  std::error_code error;
  fs::rename(salvage_file(path), path, error);
  if (error)
    return io_error(fmt::format("could not put the salvaged database in place: {}", error.message()));
  if (auto flushed = flush_directory_of(path); !flushed) return flushed;
  reach(hook, RecoveryStep::placed);
  remove_record(path);
  return {};
}

// From the end of step 2 on: the store has been renamed to `aside`.
DbStatus finish_set_aside(const fs::path& path, const fs::path& aside, std::uint32_t mark,
                          const RecoveryHook& hook) {
  move_side_files(path, aside);
  if (auto flushed = flush_directory_of(path); !flushed) return flushed;
  reach(hook, RecoveryStep::set_aside);
  std::error_code error;
  fs::remove(StoreHealth::mark_of(path), error);
  return salvage_into_place(path, aside, mark, hook);
}

// A file at the store's name that is not the salvage's result (a tool that opened the name, a
// restored copy) goes aside under a name of its own with its side files, kept as it is.
DbStatus move_stranger_aside(const fs::path& path, const fs::path& aside) {
  const auto name = free_aside_name(path);
  if (!name) return io_error(fmt::format("no free name to set {} aside", path.string()));
  std::error_code error;
  fs::rename(path, *name, error);
  if (error) return io_error(fmt::format("could not move {} aside: {}", path.string(), error.message()));
  move_side_files(path, *name);
  warn(fmt::format("moved {} to {}: it is not the salvage of {}, which goes on", path.string(),
                   name->string(), aside.string()));
  return flush_directory_of(path);
}

}  // namespace

DbStatus set_aside_and_salvage(const fs::path& path, const RecoveryHook& hook) {
  const auto aside = free_aside_name(path);
  if (!aside) return io_error(fmt::format("no free name to set {} aside", path.string()));
  const auto record = PendingRecord::fresh(aside->filename().string());
  if (auto recorded =
          util::write_file_atomic(pending_record_of(path), record.encode(), {.flush_directory = true});
      !recorded)
    return io_error(recorded.error());
  reach(hook, RecoveryStep::recorded);
  std::error_code error;
  fs::rename(path, *aside, error);
  if (error) {
    remove_record(path);
    return io_error(fmt::format("could not move {} aside: {}", path.string(), error.message()));
  }
  warn(fmt::format("moved unusable database to {}", aside->string()));
  return finish_set_aside(path, *aside, record.mark, hook);
}

DbStatus finish_pending_salvage(const fs::path& path, const RecoveryHook& hook) {
  int error_number = 0;
  auto text = util::read_file(pending_record_of(path), &error_number);
  if (!text) return error_number == ENOENT ? DbStatus{} : DbStatus{io_error(text.error())};
  const auto record = PendingRecord::decode(*text);
  const auto aside = recorded_aside(path, record.aside_name);
  if (!aside)
    warn(fmt::format("{} names no set-aside database; it is dropped", pending_record_of(path).string()));
  // Not begun (the store is still in place), or done but for the record.
  if (!aside || !present(*aside) || carries_mark(path, record.mark)) {
    remove_salvage_file(path);
    remove_record(path);
    return {};
  }
  warn(fmt::format("finishing the salvage of {} that an earlier start left undone", aside->string()));
  if (present(path)) {
    if (auto moved = move_stranger_aside(path, *aside); !moved) return moved;
  }
  return finish_set_aside(path, *aside, record.mark, hook);
}

std::uint64_t room_to_open(const fs::path& path) {
  auto text = util::read_file(pending_record_of(path));
  if (!text) return kLeastRoom;
  const auto aside = recorded_aside(path, PendingRecord::decode(*text).aside_name);
  return aside && present(*aside) ? room_to_salvage(*aside) : kLeastRoom;
}

}  // namespace storage
