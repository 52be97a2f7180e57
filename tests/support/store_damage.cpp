#include "support/store_damage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>

#include "support/sqlite_probe.h"

namespace support {

namespace {

struct Leaf {
  std::int64_t page = 0;
  std::int64_t cells = 0;
};

// The leaves of a b-tree in key order (dbstat lists pages by their path from the root).
std::vector<Leaf> leaves_of(SqliteProbe& probe, const std::string& name) {
  std::vector<Leaf> leaves;
  auto query = probe.connection().prepare(
      "SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path");
  EXPECT_TRUE(query);
  if (!query || !query->bind_all(name)) return leaves;
  while (auto row = query->step()) {
    if (!*row) break;
    leaves.push_back({query->column_int64(0), query->column_int64(1)});
  }
  return leaves;
}

void overwrite_pages(const std::filesystem::path& path, std::int64_t page_size,
                     const std::vector<std::int64_t>& pages) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  const std::string garbage(static_cast<std::size_t>(page_size), '\xff');
  for (auto page : pages) {
    file.seekp((page - 1) * page_size);
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  EXPECT_TRUE(file.good()) << path;
}

}  // namespace

std::set<std::int64_t> overwrite_leaves(const std::filesystem::path& path, const std::string& table,
                                        const std::vector<int>& leaves) {
  std::set<std::int64_t> ids;
  std::vector<std::int64_t> pages;
  std::int64_t page_size = 0;
  {
    SqliteProbe probe(path);
    probe.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    page_size = probe.integer("PRAGMA page_size");
    const auto all = leaves_of(probe, table);
    std::int64_t first_id = 1;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (std::find(leaves.begin(), leaves.end(), static_cast<int>(i)) != leaves.end()) {
        pages.push_back(all[i].page);
        for (std::int64_t id = first_id; id < first_id + all[i].cells; ++id) ids.insert(id);
      }
      first_id += all[i].cells;
    }
    EXPECT_EQ(pages.size(), leaves.size()) << table << " has " << all.size() << " leaves";
  }
  overwrite_pages(path, page_size, pages);
  return ids;
}

void overwrite_index_leaf(const std::filesystem::path& path, const std::string& index) {
  std::int64_t page_size = 0, page = 0;
  {
    SqliteProbe probe(path);
    probe.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    page_size = probe.integer("PRAGMA page_size");
    const auto all = leaves_of(probe, index);
    ASSERT_FALSE(all.empty()) << index;
    page = all.front().page;
  }
  overwrite_pages(path, page_size, {page});
}

}  // namespace support
