#pragma once
// SQLite's own file layer with failures put in where a real disk gives them: every write refused
// with the system's errno (a disk over quota: EDQUOT, a failing disk: EIO), or every fsync refused
// (a network file system that reports the lack of room only there). Registered as SQLite's default
// layer for as long as it lives, so every store opened meanwhile goes through it, and must outlive
// them; the answers are the ones the unix layer gives for the same errno (SQLITE_FULL for ENOSPC
// from write(), else SQLITE_IOERR_WRITE; SQLITE_IOERR_FSYNC), and sqlite3_system_errno tells it.
#include <atomic>

struct sqlite3_vfs;

namespace support {

class FaultyVfs {
 public:
  enum class Fault { none, write, sync };

  FaultyVfs();
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  // From now on every operation of that kind fails with `error_number`; none heals.
  void fail(Fault where, int error_number);
  void heal() { fail(Fault::none, 0); }
  // The failures given so far.
  int failures() const { return failures_.load(); }

 private:
  struct Layer;
  friend struct Layer;

  std::atomic<Fault> fault_{Fault::none};
  std::atomic<int> error_number_{0};
  std::atomic<int> failures_{0};
  sqlite3_vfs* real_;
  sqlite3_vfs* own_;
};

}  // namespace support
