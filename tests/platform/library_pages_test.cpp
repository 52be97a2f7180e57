#include "platform/library_pages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "util/unique_fd.h"

namespace platform {
namespace {

constexpr std::string_view kEngine[] = {"/libengine-", "/dri/"};

std::string mapping(std::string_view head, std::uint64_t rss_kb, std::optional<std::uint64_t> anonymous_kb) {
  std::ostringstream out;
  out << head << "\nSize:                128 kB\nRss:            " << rss_kb << " kB\nPss:      1 kB\n";
  if (anonymous_kb) out << "Anonymous:        " << *anonymous_kb << " kB\n";
  out << "VmFlags: rd mr mw me\n";
  return out.str();
}

TEST(CleanLibraryRanges, ChoosesOnlyReadOnlyNamedMappingsWithoutCopiedPages) {
  const std::string smaps =
      mapping("7f0000000000-7f0000010000 r--p 00000000 08:01 11 /usr/lib/libengine-4.1.so.0", 64, 0) +
      mapping("7f0000010000-7f0000020000 r-xp 00010000 08:01 11 /usr/lib/libengine-4.1.so.0", 60, 0) +
      // Relocated data made read-only: its pages are private copies.
      mapping("7f0000020000-7f0000030000 r--p 00020000 08:01 11 /usr/lib/libengine-4.1.so.0", 64, 64) +
      mapping("7f0000030000-7f0000031000 rw-p 00030000 08:01 11 /usr/lib/libengine-4.1.so.0", 4, 0) +
      mapping("7f0000040000-7f0000050000 r-xp 00000000 08:01 12 /usr/lib/dri/swrast dri.so", 8, 0) +
      mapping("7f0000050000-7f0000060000 r-xp 00000000 08:01 13 /opt/app/orvalune", 64, 0) +
      mapping("7f0000060000-7f0000070000 r-xp 00000000 08:01 14 /usr/lib/libengine-2.so", 0, 0) +
      mapping("7f0000070000-7f0000080000 r-xp 00000000 08:01 15 /usr/lib/libengine-3.so", 64, std::nullopt) +
      mapping("7f0000080000-7f0000090000 r--p 00000000 00:00 0 ", 64, 0) +
      mapping("7f0000090000-7f00000a0000 r--s 00000000 00:05 16 /SYSV00000000 (deleted)", 64, 0);
  const std::vector<MappedRange> expected{
      {0x7f0000000000, 0x7f0000010000}, {0x7f0000010000, 0x7f0000020000}, {0x7f0000040000, 0x7f0000050000}};
  EXPECT_EQ(clean_library_ranges(smaps, kEngine), expected);
}

TEST(CleanLibraryRanges, IgnoresTornAndEmptyText) {
  EXPECT_TRUE(clean_library_ranges("", kEngine).empty());
  EXPECT_TRUE(clean_library_ranges("Rss: 4 kB\nAnonymous: 0 kB\n", kEngine).empty());
  EXPECT_TRUE(clean_library_ranges(
                  "zzzz-7f00 r-xp 0 08:01 11 /usr/lib/libengine-1.so\nRss: 4 kB\nAnonymous: 0 kB", kEngine)
                  .empty());
  // Cut off before its fields: nothing known about its pages.
  EXPECT_TRUE(
      clean_library_ranges("7f00-7f10 r-xp 0 08:01 11 /usr/lib/libengine-1.so\nRss: 4 kB", kEngine).empty());
}

// One mapping of a file, unmapped when dropped.
struct Mapped {
  Mapped(int fd, std::size_t size, int protection) : size(size) {
    address = static_cast<char*>(mmap(nullptr, size, protection, MAP_PRIVATE, fd, 0));
  }
  ~Mapped() {
    if (address != MAP_FAILED) munmap(address, size);
  }
  Mapped(const Mapped&) = delete;
  Mapped& operator=(const Mapped&) = delete;

  char* address;
  std::size_t size;
};

// Resident kB of this process's mapping that starts at `address`.
std::uint64_t resident_kb(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  std::ostringstream head;
  head << std::hex << reinterpret_cast<std::uintptr_t>(address) << '-';
  bool found = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.starts_with(head.str())) found = true;
    if (found && line.starts_with("Rss:")) return std::stoull(line.substr(4));
  }
  return 0;
}

TEST(DropCleanLibraryPages, DropsCleanPagesAndKeepsEveryWrittenOne) {
  support::TempDir dir;
  const auto path = dir.path() / "libengine-test.so";
  const std::size_t size = 16 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  {
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i % 251));
  }
  util::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  Mapped code(fd.get(), size, PROT_READ);
  Mapped relocated(fd.get(), size, PROT_READ | PROT_WRITE);
  Mapped data(fd.get(), size, PROT_READ | PROT_WRITE);
  ASSERT_NE(code.address, MAP_FAILED);
  ASSERT_NE(relocated.address, MAP_FAILED);
  ASSERT_NE(data.address, MAP_FAILED);
  long sum = 0;
  for (std::size_t i = 0; i < size; i += 64) sum += code.address[i];
  relocated.address[5] = 'R';  // then made read-only, as the loader does with relocated data
  ASSERT_EQ(mprotect(relocated.address, size, PROT_READ), 0);
  data.address[7] = 'D';
  ASSERT_GT(resident_kb(code.address), 0u);

  const auto dropped = drop_clean_library_pages(kEngine);
  ASSERT_TRUE(dropped.ok()) << dropped.error();
  EXPECT_GE(*dropped, size);

  EXPECT_EQ(resident_kb(code.address), 0u);
  long again = 0;
  for (std::size_t i = 0; i < size; i += 64) again += code.address[i];
  EXPECT_EQ(again, sum);
  EXPECT_EQ(relocated.address[5], 'R');
  EXPECT_EQ(data.address[7], 'D');
}

}  // namespace
}  // namespace platform
