#pragma once
// The display text of an error that a command hands to the interface unchanged: a store error,
// or an error of the file system, the CSV or JSON writer or the desktop shell (already text).
#include "storage/db_error.h"
#include "util/result.h"

namespace commands {

inline util::Error err(const storage::DbError& error) {
  return util::err(error.text());
}

}  // namespace commands
