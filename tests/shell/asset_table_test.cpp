// The asset lookup against the table built from this tree's interface (ORV_WEB_DIST_DIR is the
// folder the table was generated from).
#include "shell/asset_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/crypto.h"

namespace {

namespace fs = std::filesystem;
using shell::AssetEntry;
using shell::AssetResponse;
using shell::AssetTable;

const AssetTable& table() {
  return AssetTable::embedded();
}

std::string dist_file(std::string_view web_path) {
  std::ifstream in(fs::path(ORV_WEB_DIST_DIR) / fs::path(web_path.substr(1)), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The one entry whose path starts and ends so (the build names files by content hash).
std::string asset_matching(std::string_view start, std::string_view end) {
  std::string found;
  for (const auto& e : table().entries()) {
    if (e.path.starts_with(start) && e.path.ends_with(end)) {
      EXPECT_TRUE(found.empty()) << "two entries match " << start << "…" << end;
      found = e.path;
    }
  }
  EXPECT_FALSE(found.empty()) << "no entry matches " << start << "…" << end;
  return found;
}

// The start page's own script or stylesheet; lazily loaded screens come as further chunks.
std::string entry_asset(std::string_view ext) {
  return asset_matching("/assets/index-", ext);
}

std::string header(const AssetResponse& r, std::string_view name) {
  for (const auto& [key, value] : r.headers) {
    if (key == name) return value;
  }
  return "<none>";
}

std::string serve(std::string_view path) {
  return table().serve("app://localhost" + std::string(path)).body;
}

TEST(AssetTable, HoldsEveryFileOfTheBuiltFolderByteForByte) {
  std::size_t files = 0;
  for (const auto& f : fs::recursive_directory_iterator(ORV_WEB_DIST_DIR)) {
    if (!f.is_regular_file()) continue;
    ++files;
    const std::string path = "/" + fs::relative(f.path(), ORV_WEB_DIST_DIR).generic_string();
    const AssetResponse r = table().serve("app://localhost" + path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.body, dist_file(path)) << path;
    const AssetEntry* entry = table().find(path);
    ASSERT_NE(entry, nullptr) << path;
    EXPECT_EQ(header(r, "Content-Type"), entry->content_type) << path;
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "app://localhost") << path;
    EXPECT_LT(entry->brotli.size(), entry->size + 64) << path;
  }
  EXPECT_EQ(files, table().entries().size());
}

TEST(AssetTable, TypesComeFromTheExtensionOrTheContent) {
  struct Case {
    std::string path;
    std::string type;
  };
  const Case cases[] = {
      {"/index.html", "text/html"},
      {entry_asset(".js"), "text/javascript"},
      {entry_asset(".css"), "text/css"},
      {"/icon.svg", "image/svg+xml"},
      {asset_matching("/assets/", "manrope-latin-wght-normal-DHIcAJRg.woff2"), "font/woff2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(header(table().serve("app://localhost" + c.path), "Content-Type"), c.type) << c.path;
  }
}

TEST(AssetTable, StartPageAnswersTheOriginItsRootAndItsName) {
  const std::string page = dist_file("/index.html");
  ASSERT_FALSE(page.empty());
  for (const std::string address : {"app://localhost", "app://localhost/", "app://localhost/index.html",
                                    "app://localhost/index", "https://elsewhere.example/assets/x.css"}) {
    const AssetResponse r = table().serve(address);
    EXPECT_EQ(r.status, 200) << address;
    EXPECT_EQ(header(r, "Content-Type"), "text/html") << address;
    EXPECT_EQ(r.body, page) << address;
  }
}

TEST(AssetTable, TrailingSlashAndPercentEncodingNameTheSameFile) {
  const std::string css = entry_asset(".css");
  const std::string stylesheet = dist_file(css);
  std::string encoded = css;
  encoded.replace(css.find("index"), 1, "%69");  // "i"
  std::string upper_escape = css;
  upper_escape.replace(css.rfind('.'), 1, "%2E");
  for (const std::string& path : {css + "/", encoded, upper_escape}) {
    const AssetResponse r = table().serve("app://localhost" + path);
    EXPECT_EQ(r.body, stylesheet) << path;
    EXPECT_EQ(header(r, "Content-Type"), "text/css") << path;
  }
}

TEST(AssetTable, MissingFilesGetTheStartPageTypedByTheRequestedPath) {
  const std::string page = dist_file("/index.html");
  struct Case {
    std::string path;
    std::string type;
  };
  const Case cases[] = {
      {"/settings", "text/html"},  // no extension: recognised from the start page itself
      {"/assets/missing-0000.js", "text/javascript"},
      {"/assets/MISSING.CSS", "text/css"},
      {"/assets/missing.woff2", "text/html"},
      {"/a/../../index.txt", "text/plain"},
  };
  for (const auto& c : cases) {
    const AssetResponse r = table().serve("app://localhost" + c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.body, page) << c.path;
    EXPECT_EQ(header(r, "Content-Type"), c.type) << c.path;
  }
}

TEST(AssetTable, ScriptHashIsTheDigestOfTheServedBundle) {
  ASSERT_EQ(table().script_hashes().size(), 1u);
  const std::string_view hash = table().script_hashes()[0];
  const std::string bundle = serve(entry_asset(".js"));
  EXPECT_EQ(hash, "'sha256-" + util::base64_encode(util::sha256(bundle)) + "'");
  EXPECT_EQ(hash.size(), 53u);
  EXPECT_NE(serve("/index.html").find(entry_asset(".js")), std::string::npos);
}

TEST(AssetTable, EveryAnswerCarriesThePolicyOfTheBuild) {
  const std::string_view policy = shell::embedded_content_security_policy();
  ASSERT_FALSE(policy.empty());
  EXPECT_NE(policy.find("script-src 'self'"), std::string_view::npos);
  EXPECT_NE(policy.find("style-src 'self'"), std::string_view::npos);
  EXPECT_NE(policy.find("font-src 'self' data:"), std::string_view::npos);
  EXPECT_EQ(policy.find("unsafe"), std::string_view::npos);
  for (const std::string path : {"/index.html", "/", "/settings", "/icon.svg"}) {
    EXPECT_EQ(header(table().serve("app://localhost" + path), "Content-Security-Policy"), policy) << path;
  }
  const AssetEntry& index = *table().find("/index.html");
  const AssetEntry only_index[] = {index};
  EXPECT_EQ(header(AssetTable(only_index, {}).serve("app://localhost/"), "Content-Security-Policy"),
            "<none>");
}

// A small table of our own: a damaged entry is skipped like a missing one.
TEST(AssetTable, DamagedEntriesFallThroughAndAnEmptyAnswerIs500) {
  const AssetEntry& index = *table().find("/index.html");
  const std::string page = *AssetTable::decode(index);
  const AssetEntry good[] = {
      {"/about.html", "text/html", "not brotli", 10},
      {"/index.html", "text/html", index.brotli, index.size},
  };
  const AssetTable with_index(good, {});
  EXPECT_EQ(with_index.serve("app://localhost/about").body, page);
  EXPECT_EQ(with_index.serve("app://localhost/about.html").status, 200);

  const AssetEntry wrong_size[] = {{"/index.html", "text/html", index.brotli, index.size + 1}};
  const AssetEntry truncated[] = {{"/index.html", "text/html", index.brotli.substr(0, 20), index.size}};
  for (const auto& broken :
       {std::span<const AssetEntry>(wrong_size), std::span<const AssetEntry>(truncated)}) {
    const AssetResponse r = AssetTable(broken, {}).serve("app://localhost/about%20us");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(header(r, "Content-Type"), "text/plain");
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "<none>");
    EXPECT_EQ(r.body, "asset not found: about us");
  }
}

TEST(AssetTable, RequestPathsDecodeToUtf8WithReplacementCharacters) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"/a%20b", "/a b"},
      {"/%E2%82%ac", "/\u20ac"},
      {"/%zz%4", "/%zz%4"},                   // not escapes: kept as written
      {"/%C3", "/\uFFFD"},                    // truncated sequence
      {"/%C3%28", "/\uFFFD("},                // bad continuation byte
      {"/%ED%A0%80", "/\uFFFD\uFFFD\uFFFD"},  // a surrogate is not UTF-8
      {"/%F0%9F%98%80x", "/\U0001F600x"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::decode_request_path(c.in), c.out) << c.in;
}

}  // namespace
