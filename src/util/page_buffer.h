#pragma once
// PageBuffer: bytes for a text built once and sent away, which may be large (a year of dashboard
// rows is some 28 MB). Up to 1 MiB they live on the ordinary heap, whose memory is reused warm;
// past that in an anonymous mapping of their own, which past 2 MiB asks for transparent huge
// pages: on a virtual machine, first touching 28 MB of ordinary pages costs a page fault each,
// hundreds of milliseconds in all, against a few for 2 MiB pages. A mapped buffer grows by moving
// its pages into the larger mapping, not by copying them (nor clearing fresh pages for the copy).
// Dropping the buffer hands its memory straight back to the system.
//
// Owns its mapping; move-only. Throws std::bad_alloc when no mapping can be had.
#include <cstddef>
#include <memory>

namespace util {

class PageBuffer {
 public:
  PageBuffer() = default;
  ~PageBuffer();
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }
  // Whether the bytes live in a mapping of their own (past 1 MiB), which nothing else ever reuses
  // and which is unmapped when the buffer is dropped.
  bool own_mapping() const { return mapping_ != nullptr; }

  // Room for at least `bytes`; the first `kept` bytes stay as they were.
  void reserve(std::size_t bytes, std::size_t kept);

 private:
  // The pages of the current mapping moved to the start of `to`, in place of what was mapped
  // there; false (nothing changed) when the buffer is not mapped or the move failed.
  bool move_mapping_to(char* to);
  void release();

  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::unique_ptr<char[]> heap_;  // small buffers
  void* mapping_ = nullptr;       // large ones: the whole mapping, which may start before data_ (alignment)
  std::size_t mapped_ = 0;
};

}  // namespace util
