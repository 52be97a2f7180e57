#pragma once
// commands::err: the display text of an error of the store, the file system, the JSON reader and
// writer or the desktop shell, unchanged and without prefix, as the error a command returns.
#include <exception>
#include <filesystem>
#include <system_error>

#include "storage/db_error.h"
#include "util/result.h"

namespace commands {

inline util::Error err(const storage::DbError& error) {
  return util::err(error.text());
}
inline util::Error err(const std::error_code& error) {
  return util::err(error.message());
}
inline util::Error err(const std::filesystem::filesystem_error& error) {
  return err(error.code());
}
inline util::Error err(const std::exception& error) {
  return util::err(error.what());
}
inline util::Error err(util::Error error) {
  return error;
}

}  // namespace commands
