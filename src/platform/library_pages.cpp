#include "platform/library_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "util/read_file.h"

namespace platform {
namespace {

// A process with tens of thousands of mappings still has a smaps of a few megabytes.
constexpr std::size_t kMaxSmapsBytes = 64u << 20;

struct Mapping {
  MappedRange range;
  bool chosen = false;
  std::uint64_t rss_kb = 0;
  std::optional<std::uint64_t> anonymous_kb;  // unknown counts as holding copies
};

std::string_view next_field(std::string_view& line) {
  const auto start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const auto end = std::min(line.find(' '), line.size());
  auto field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

template <class Number>
bool parse_number(std::string_view text, Number& out, int base) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return error == std::errc() && end == text.data() + text.size();
}

// "start-end perms offset dev inode [path]"; none for a field line ("Rss: 4 kB").
std::optional<Mapping> parse_header(std::string_view line, std::span<const std::string_view> path_parts) {
  auto span = next_field(line);
  const auto dash = span.find('-');
  if (dash == std::string_view::npos || span.find(':') != std::string_view::npos) return std::nullopt;
  Mapping mapping;
  if (!parse_number(span.substr(0, dash), mapping.range.start, 16) ||
      !parse_number(span.substr(dash + 1), mapping.range.end, 16)) {
    return std::nullopt;
  }
  const auto perms = next_field(line);
  for (int skip = 0; skip < 3; ++skip) next_field(line);  // offset, device, inode
  const auto path = line.substr(std::min(line.find_first_not_of(' '), line.size()));
  const bool read_only = perms.size() == 4 && perms[1] != 'w';
  const bool named = path.starts_with('/') && std::ranges::any_of(path_parts, [&](std::string_view part) {
                       return path.find(part) != std::string_view::npos;
                     });
  mapping.chosen = read_only && named;
  return mapping;
}

// "Key:   123 kB" for `key` ("Rss:").
std::optional<std::uint64_t> field_kb(std::string_view line, std::string_view key) {
  if (!line.starts_with(key)) return std::nullopt;
  line.remove_prefix(key.size());
  std::uint64_t kb = 0;
  if (!parse_number(next_field(line), kb, 10)) return std::nullopt;
  return kb;
}

void keep_if_clean(const std::optional<Mapping>& mapping, std::vector<MappedRange>& out) {
  if (mapping && mapping->chosen && mapping->rss_kb > 0 && mapping->anonymous_kb == 0u) {
    out.push_back(mapping->range);
  }
}

}  // namespace

std::vector<MappedRange> clean_library_ranges(std::string_view smaps,
                                              std::span<const std::string_view> path_parts) {
  std::vector<MappedRange> ranges;
  std::optional<Mapping> current;
  while (!smaps.empty()) {
    const auto end = std::min(smaps.find('\n'), smaps.size());
    const auto line = smaps.substr(0, end);
    smaps.remove_prefix(std::min(end + 1, smaps.size()));
    if (auto header = parse_header(line, path_parts)) {
      keep_if_clean(current, ranges);
      current = header;
    } else if (!current) {
      continue;
    } else if (auto rss = field_kb(line, "Rss:")) {
      current->rss_kb = *rss;
    } else if (auto anonymous = field_kb(line, "Anonymous:")) {
      current->anonymous_kb = *anonymous;
    }
  }
  keep_if_clean(current, ranges);
  return ranges;
}

util::Result<std::size_t> drop_clean_library_pages(std::span<const std::string_view> path_parts) {
  auto text = util::read_small_file("/proc/self/smaps", kMaxSmapsBytes);
  if (!text) return std::move(text).take_error();
  std::size_t dropped = 0;
  for (const auto& range : clean_library_ranges(*text, path_parts)) {
    if (madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_DONTNEED) != 0) {
      return util::err(std::string("madvise: ") + std::strerror(errno));
    }
    dropped += range.end - range.start;
  }
  return dropped;
}

}  // namespace platform
