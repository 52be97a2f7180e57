#pragma once
// Replaces a file's contents in one rename step, so a reader sees the old file or the new one,
// never a mix, whatever moment the process dies at.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "util/result.h"
#include "util/unique_fd.h"

namespace util {

struct AtomicWriteOptions {
  // The temporary file; empty means the target's name with ".tmp" appended, beside it.
  std::filesystem::path temp_path;
  // Mode forced on the temporary file right after opening it (also when it was left behind wider).
  std::optional<mode_t> mode;
  bool flush_file = true;        // fsync the data before the rename
  bool flush_directory = false;  // fsync the directory after the rename
  // Create the temporary file anew, never opening what is at its name (a link planted there
  // included): for folders that are not ours alone.
  bool exclusive = false;
};

// A path holding a NUL byte is refused before anything is opened. On failure the target is untouched and the
// temporary file is removed; the error text names the step and the system's reason. Only a failed directory
// flush comes after the rename: its error then means the new content is in place but may not survive a power
// loss.
Status write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                         const AtomicWriteOptions& options = {});

// A file written piece by piece (a long export) and put in place in one rename step, as
// write_file_atomic does: until commit the target is untouched, and a writer dropped or failed
// before it removes its temporary file. One thread at a time.
class AtomicFileWriter {
 public:
  // Creates the temporary file; refuses a path holding a NUL byte.
  static Result<AtomicFileWriter> open(const std::filesystem::path& target,
                                       const AtomicWriteOptions& options = {});

  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
  ~AtomicFileWriter();

  Status append(std::string_view bytes);
  // Flushes (as the options say) and closes the temporary file, leaving only the rename to
  // commit; a failure removes the temporary file.
  Status finish();
  // Finishes if that is still to do and renames over the target; the writer is done either way.
  Status commit();
  // Finishes if that is still to do and puts the file in place, keeping what was at the target
  // (a file or a link; a folder there is refused) under the temporary name until the writer is
  // dropped, so that undo_commit can put it back. Falls back to commit where the filesystem cannot
  // swap two names; undo_commit then says so.
  Status commit_keeping_old();
  // Puts back what commit_keeping_old replaced, or removes the file it added.
  Status undo_commit();

 private:
  AtomicFileWriter(std::filesystem::path target, std::filesystem::path temp, AtomicWriteOptions options,
                   UniqueFd fd)
      : target_(std::move(target)),
        temp_(std::move(temp)),
        options_(std::move(options)),
        fd_(std::move(fd)),
        temp_exists_(true) {}

  Status fail(std::string_view step, int error_number);
  void remove_temp();

  // What commit_keeping_old did at the target.
  enum class Placed { not_yet, added, swapped, replaced };

  std::filesystem::path target_;
  std::filesystem::path temp_;
  AtomicWriteOptions options_;
  UniqueFd fd_;               // open until finish or failure
  bool temp_exists_ = false;  // the temporary file is there and ours to remove
  Placed placed_ = Placed::not_yet;
};

// Flushes a directory's entries to the storage device (after a rename into it).
Status flush_directory(const std::filesystem::path& dir);

// Reads a whole file; the error text carries the system's reason, and `error_number`, when
// given, receives the errno (ENOENT tells a missing file from an unreadable one).
Result<std::string> read_file(const std::filesystem::path& path, int* error_number = nullptr);

}  // namespace util
