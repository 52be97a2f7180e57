#pragma once
// Salvage: every row that can still be read from a damaged store file, copied into a fresh store.
// The damaged file is only read (a read-only connection: never written, never checkpointed). Each
// table is walked in order of its row ids, straight through the table's own pages (its indexes may
// be damaged too); where a read fails, the walk finds the first id past the damage that can be read
// and goes on from there. Rows keep their id, client_uuid and synced state, so nothing already
// uploaded is uploaded again. A row whose values are not of its column's type is left out.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "storage/connection.h"
#include "storage/db_result.h"

namespace storage {

struct SalvageCount {
  std::int64_t recovered = 0;
  // Rows that could not be read or were not whole; none when not even that could be told.
  std::optional<std::int64_t> lost;
};

// Copies what can be read of `damaged` into the empty store on `fresh`, in one transaction: on
// failure the fresh store is left as it was. A `damaged` that is no database at all salvages
// nothing; a failure to write into `fresh`, or to open or read `damaged` for another reason than
// its damage, is an error. `table_copied` runs inside the transaction after each table.
DbResult<SalvageCount> salvage_rows(const std::filesystem::path& damaged, Connection& fresh,
                                    const std::function<void()>& table_copied = {});

}  // namespace storage
