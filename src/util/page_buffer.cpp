#include "util/page_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace util {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = 2u << 20;
constexpr std::size_t kMinCapacity = 4096;
constexpr std::size_t kMapFrom = 1u << 20;

std::size_t round_up(std::size_t value, std::size_t unit) {
  return (value + unit - 1) / unit * unit;
}

}  // namespace

PageBuffer::~PageBuffer() {
  release();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      heap_(std::move(other.heap_)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    heap_ = std::move(other.heap_);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void PageBuffer::reserve(std::size_t bytes, std::size_t kept) {
  if (bytes <= capacity_) return;
  const std::size_t wanted = std::max({bytes, capacity_ * 2, kMinCapacity});
  if (wanted < kMapFrom) {
    auto heap = std::make_unique_for_overwrite<char[]>(wanted);
    if (kept > 0) std::memcpy(heap.get(), data_, std::min(kept, capacity_));
    release();
    data_ = heap.get();
    capacity_ = wanted;
    heap_ = std::move(heap);
    return;
  }
  const bool huge = wanted >= kHugePage;
  const std::size_t capacity = round_up(wanted, huge ? kHugePage : kPage);
  // A huge page needs a 2 MiB-aligned start: map one more and start at the first boundary.
  const std::size_t mapped = capacity + (huge ? kHugePage : 0);
  void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  auto* data = static_cast<char*>(mapping);
  if (huge) {
    data = reinterpret_cast<char*>(round_up(reinterpret_cast<std::uintptr_t>(mapping), kHugePage));
    // Without huge pages the buffer still works, page by page.
    (void)::madvise(data, capacity, MADV_HUGEPAGE);
  }
  if (kept > 0 && !move_mapping_to(data)) std::memcpy(data, data_, std::min(kept, capacity_));
  release();
  data_ = data;
  capacity_ = capacity;
  mapping_ = mapping;
  mapped_ = mapped;
}

bool PageBuffer::move_mapping_to(char* to) {
  if (!mapping_) return false;
  return ::mremap(data_, capacity_, capacity_, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED;
}

void PageBuffer::release() {
  if (mapping_) ::munmap(mapping_, mapped_);
  heap_.reset();
  data_ = nullptr;
  capacity_ = 0;
  mapping_ = nullptr;
  mapped_ = 0;
}

}  // namespace util
