#pragma once
// Setting an unusable store aside and salvaging it so that a kill or a power cut at any moment
// leaves the salvage either done or still to do. Each step is on disk before the next begins:
//  1. "<store>.salvage-pending" names the file the store is set aside as: the first name not used
//     yet of "<store>.corrupt", "<store>.corrupt.1", "<store>.corrupt.2", ... (none is ever replaced),
//     and a mark drawn for this salvage (see salvage_record.h);
//  2. the store and its "-wal" and "-shm" are renamed to that name, and the damage mark removed;
//  3. when the file system has room for it, what can be read of it is copied into
//     "<store>.salvage-tmp", which carries the mark, in one transaction;
//  4. that file is renamed to the store's name;
//  5. the pending record is removed.
// An opening that finds the record goes on from where the last one stopped. The record says where
// that is: a file at the store's name without the mark is not the salvage's result, whoever put it
// there; it is set aside like an unusable store (under the next free name) and the salvage goes on.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "storage/db_result.h"

namespace storage {

// Where a recovery stands; tests stop or hold it there.
enum class RecoveryStep {
  recorded,   // the pending record is written; the store is still in place
  set_aside,  // the store is renamed; nothing is copied yet
  copying,    // inside the salvage's transaction, after each table
  copied,     // the salvage is committed in the temporary file
  placed,     // the salvaged store is in place; the record is still there
};
using RecoveryHook = std::function<void(RecoveryStep)>;

// Sets the store at `path` aside and salvages it into a fresh store at `path` (logged and reported
// with how many rows were recovered and lost). Fails when the store cannot be set aside (it is then
// left where it was) or the salvage cannot be done (it is then still to do): the set-aside file
// cannot be read, the copy cannot be written, or the file system has no room for it (SQLITE_FULL,
// found before anything is written).
DbStatus set_aside_and_salvage(const std::filesystem::path& path, const RecoveryHook& hook = {});

// Finishes a recovery that an earlier opening left undone, if any.
DbStatus finish_pending_salvage(const std::filesystem::path& path, const RecoveryHook& hook = {});

// The free space an opening of `path` asks for: what the salvage still to do there wants before it
// begins (its set-aside file's size, an eighth more and 8 MiB), else 8 MiB.
std::uint64_t room_to_open(const std::filesystem::path& path);

}  // namespace storage
