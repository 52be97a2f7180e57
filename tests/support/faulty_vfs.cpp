#include "support/faulty_vfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace support {
namespace {

// The errno of the last failure given on this thread, which SQLite asks for right after it.
thread_local int given_errno = 0;

struct File {
  sqlite3_file base;
  FaultyVfs* owner;
  int last_errno;      // of the last failure given, as the unix layer keeps it per file
  sqlite3_file* real;  // allocated behind this struct
};

sqlite3_file* real_of(sqlite3_file* file) {
  return reinterpret_cast<File*>(file)->real;
}

}  // namespace

struct FaultyVfs::Layer {
  static int give(sqlite3_file* file, int code) {
    auto* own = reinterpret_cast<File*>(file);
    given_errno = own->owner->error_number_.load();
    errno = given_errno;
    own->last_errno = given_errno;
    ++own->owner->failures_;
    return code;
  }
  static bool failing(sqlite3_file* file, Fault fault) {
    return reinterpret_cast<File*>(file)->owner->fault_.load() == fault;
  }
  static FaultyVfs* owner(sqlite3_file* file) { return reinterpret_cast<File*>(file)->owner; }

  static int close(sqlite3_file* file) { return real_of(file)->pMethods->xClose(real_of(file)); }
  static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return real_of(file)->pMethods->xRead(real_of(file), buffer, amount, offset);
  }
  static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (failing(file, Fault::write))
      return give(file, owner(file)->error_number_.load() == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE);
    return real_of(file)->pMethods->xWrite(real_of(file), buffer, amount, offset);
  }
  static int truncate(sqlite3_file* file, sqlite3_int64 size) {
    return real_of(file)->pMethods->xTruncate(real_of(file), size);
  }
  static int sync(sqlite3_file* file, int flags) {
    if (failing(file, Fault::sync)) return give(file, SQLITE_IOERR_FSYNC);
    return real_of(file)->pMethods->xSync(real_of(file), flags);
  }
  static int file_size(sqlite3_file* file, sqlite3_int64* size) {
    return real_of(file)->pMethods->xFileSize(real_of(file), size);
  }
  static int lock(sqlite3_file* file, int level) {
    return real_of(file)->pMethods->xLock(real_of(file), level);
  }
  static int unlock(sqlite3_file* file, int level) {
    return real_of(file)->pMethods->xUnlock(real_of(file), level);
  }
  static int check_reserved_lock(sqlite3_file* file, int* out) {
    return real_of(file)->pMethods->xCheckReservedLock(real_of(file), out);
  }
  static int file_control(sqlite3_file* file, int op, void* arg) {
    const int last = reinterpret_cast<File*>(file)->last_errno;
    if (op == SQLITE_FCNTL_LAST_ERRNO && last != 0) {
      *static_cast<int*>(arg) = last;
      return SQLITE_OK;
    }
    return real_of(file)->pMethods->xFileControl(real_of(file), op, arg);
  }
  static int sector_size(sqlite3_file* file) { return real_of(file)->pMethods->xSectorSize(real_of(file)); }
  static int device_characteristics(sqlite3_file* file) {
    return real_of(file)->pMethods->xDeviceCharacteristics(real_of(file));
  }
  static int shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return real_of(file)->pMethods->xShmMap(real_of(file), region, size, extend, out);
  }
  static int shm_lock(sqlite3_file* file, int offset, int count, int flags) {
    return real_of(file)->pMethods->xShmLock(real_of(file), offset, count, flags);
  }
  static void shm_barrier(sqlite3_file* file) { real_of(file)->pMethods->xShmBarrier(real_of(file)); }
  static int shm_unmap(sqlite3_file* file, int remove) {
    return real_of(file)->pMethods->xShmUnmap(real_of(file), remove);
  }
  static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return real_of(file)->pMethods->xFetch(real_of(file), offset, amount, out);
  }
  static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return real_of(file)->pMethods->xUnfetch(real_of(file), offset, page);
  }

  static const sqlite3_io_methods* methods() {
    static const sqlite3_io_methods table = {3,
                                             &close,
                                             &read,
                                             &write,
                                             &truncate,
                                             &sync,
                                             &file_size,
                                             &lock,
                                             &unlock,
                                             &check_reserved_lock,
                                             &file_control,
                                             &sector_size,
                                             &device_characteristics,
                                             &shm_map,
                                             &shm_lock,
                                             &shm_barrier,
                                             &shm_unmap,
                                             &fetch,
                                             &unfetch};
    return &table;
  }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    auto* self = static_cast<FaultyVfs*>(vfs->pAppData);
    auto* own = reinterpret_cast<File*>(file);
    own->owner = self;
    own->last_errno = 0;
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    own->base.pMethods = nullptr;
    const int rc = self->real_->xOpen(self->real_, name, own->real, flags, out_flags);
    if (own->real->pMethods) own->base.pMethods = methods();
    return rc;
  }
  static int last_error(sqlite3_vfs* vfs, int size, char* text) {
    if (given_errno != 0) return given_errno;
    auto* real = static_cast<FaultyVfs*>(vfs->pAppData)->real_;
    return real->xGetLastError(real, size, text);
  }
};

FaultyVfs::FaultyVfs() : real_(sqlite3_vfs_find(nullptr)), own_(new sqlite3_vfs(*real_)) {
  own_->zName = "orvalune-faulty";
  own_->szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
  own_->pAppData = this;
  own_->xOpen = &Layer::open;
  own_->xGetLastError = &Layer::last_error;
  own_->pNext = nullptr;
  sqlite3_vfs_register(own_, 1);
}

FaultyVfs::~FaultyVfs() {
  sqlite3_vfs_unregister(own_);
  sqlite3_vfs_register(real_, 1);
  delete own_;
}

void FaultyVfs::fail(Fault where, int error_number) {
  given_errno = 0;
  error_number_.store(error_number);
  fault_.store(where);
}

}  // namespace support
