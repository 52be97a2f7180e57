#pragma once
// The capture store's schema and the user_version ladder that brings any older store to it.
#include <cstdint>
#include <string_view>

#include "storage/connection.h"

namespace storage {

inline constexpr std::int64_t kSchemaVersion = 5;

// Runs every ladder step the store's user_version calls for up to `target`, then writes the
// version, all in one write transaction: a failure leaves the store exactly as it was. A build of
// an older version is this ladder with its lower target: it leaves a newer store as it is.
DbStatus migrate(Connection& connection, std::int64_t target = kSchemaVersion);

// Whether `table` has a column named exactly `column` (case-sensitive).
DbResult<bool> has_column(Connection& connection, std::string_view table, std::string_view column);

}  // namespace storage
