#pragma once
// Hands back the resident pages of read-only library mappings a process no longer needs: once a
// library's code has run, its pages stay mapped (and counted in the process's Pss) for the life of
// the process. Dropped from the page tables with MADV_DONTNEED they stay in the page cache, so a
// later use of the library faults them back in without reading the disk.
// (MADV_PAGEOUT would also evict them from the cache, but the kernel pages out no file page of a
// file the process neither owns nor may write: a system library, to anyone but root.)
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace platform {

struct MappedRange {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;

  friend bool operator==(const MappedRange&, const MappedRange&) = default;
};

// From /proc/PID/smaps text: the resident mappings of files whose path contains one of
// `path_parts`, mapped without write permission and holding no anonymous (copied-on-write) page.
// Only those are safe to drop: their every page reads back from the file as it was. Relocated
// data made read-only after loading (RELRO) holds such copies and is never chosen.
std::vector<MappedRange> clean_library_ranges(std::string_view smaps,
                                              std::span<const std::string_view> path_parts);

// Drops this process's resident pages of those mappings. Meant for libraries that stay loaded
// for the life of the process (their ranges cannot be unmapped and reused between the read of
// /proc/self/smaps and the call). Answers the bytes of the ranges dropped, or the first error.
util::Result<std::size_t> drop_clean_library_pages(std::span<const std::string_view> path_parts);

}  // namespace platform
