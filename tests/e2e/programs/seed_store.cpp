// Seeds the capture store of a test profile with the store's own code, so the rows and files are
// exactly what the recorders would have left. Usage: seed_store <app data dir> < rows.json
//
//   {"capture": null (personal) | {"backend_url", "user_id", "business_id"},
//    "activity": [{"ts", "app_name", "window_title", "pid", "duration_s"}],
//    "keystrokes": [{"ts_bucket", "count"}],
//    "visits": [{"ts", "url", "page_title", "browser", "duration_s"}],
//    "screenshots": [{"ts", "width", "height", "display_id", "rgb": [r, g, b]}]}
//
// Screenshots become real WebP files in the capture's "screenshots" folder, named as the recorder
// names them. Prints {"directory", "screenshots": [paths]}; exits 1 with a message on any failure.
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "storage/capture_paths.h"
#include "storage/db.h"
#include "trackers/shot_file.h"
#include "trackers/webp_picture.h"

namespace {

using json = nlohmann::json;

template <class T>
std::optional<T> optional_member(const json& row, const char* name) {
  if (!row.contains(name) || row[name].is_null()) return std::nullopt;
  return row[name].get<T>();
}

std::filesystem::path capture_dir(const std::filesystem::path& app_data_dir, const json& capture) {
  const auto root = app_data_dir / "captures";
  if (capture.is_null()) return storage::personal_location(root).directory;
  auth::CaptureIdentity identity{capture.at("backend_url").get<std::string>(),
                                 capture.at("user_id").get<std::string>(),
                                 capture.at("business_id").get<std::string>()};
  auto location = storage::workspace_location(root, identity);
  if (!location) throw std::runtime_error(location.error());
  return location->directory;
}

std::vector<std::uint8_t> webp_of(int width, int height, const json& rgb) {
  platform::RgbaImage image{width, height, width * 4,
                            std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    // A diagonal shade, so the pictures are not flat colour.
    const auto shade = static_cast<int>((i / 4 % width + i / 4 / width) % 64);
    for (int c = 0; c < 3; ++c)
      image.pixels[i + c] = static_cast<std::uint8_t>(std::min(255, rgb.at(c).get<int>() + shade));
    image.pixels[i + 3] = 255;
  }
  auto picture = trackers::WebpPicture::from_rgba(image);
  if (!picture) throw std::runtime_error(picture.error());
  auto bytes = picture->encode_lossy(80);
  if (!bytes) throw std::runtime_error(bytes.error());
  return std::move(*bytes);
}

template <class R>
void check(const R& result, const char* what) {
  if (!result) throw std::runtime_error(std::string(what) + ": " + result.error().text());
}

json seed(const std::filesystem::path& app_data_dir, const json& rows) {
  const auto dir = capture_dir(app_data_dir, rows.value("capture", json()));
  std::filesystem::create_directories(dir / "screenshots");
  auto db = storage::Db::open(dir / "data.db");
  check(db, "open the store");
  auto& store = **db;
  for (const auto& row : rows.value("activity", json::array())) {
    check(store.insert_activity_sample(
              {row.at("ts").get<std::int64_t>(), row.at("app_name").get<std::string>(),
               optional_member<std::string>(row, "window_title"), optional_member<std::int64_t>(row, "pid"),
               row.value("duration_s", std::int64_t{60})}),
          "activity");
  }
  for (const auto& row : rows.value("keystrokes", json::array())) {
    check(store.add_keystrokes(row.at("ts_bucket").get<std::int64_t>(), row.at("count").get<std::int64_t>()),
          "keystrokes");
  }
  for (const auto& row : rows.value("visits", json::array())) {
    check(store.insert_browser_visit({row.at("ts").get<std::int64_t>(), row.at("url").get<std::string>(),
                                      optional_member<std::string>(row, "page_title"),
                                      optional_member<std::string>(row, "browser"),
                                      row.value("duration_s", std::int64_t{30})}),
          "visit");
  }
  auto files = json::array();
  for (const auto& row : rows.value("screenshots", json::array())) {
    const auto ts = row.at("ts").get<std::int64_t>();
    const int width = row.value("width", 640), height = row.value("height", 400);
    const auto display_id = optional_member<std::int64_t>(row, "display_id");
    const auto path =
        dir / "screenshots" /
        trackers::shot_file_name(ts, display_id ? "display" + std::to_string(*display_id) : "window");
    const auto bytes = webp_of(width, height, row.value("rgb", json{70, 110, 190}));
    if (auto failed = trackers::write_file_durably(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
      throw std::runtime_error("write " + path.string() + ": " + failed->text);
    }
    check(store.insert_screenshot({ts, path.string(), display_id, width, height}), "screenshot");
    files.push_back(path.string());
  }
  return {{"directory", dir.string()}, {"screenshots", files}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: seed_store <app data dir> < rows.json\n";
    return 2;
  }
  const std::string input(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>{});
  const auto rows = json::parse(input, nullptr, false);
  if (!rows.is_object()) {
    std::cerr << "seed_store: standard input is not a JSON object\n";
    return 1;
  }
  try {
    std::cout << seed(argv[1], rows).dump() << '\n';
  } catch (const std::exception& e) {
    std::cerr << "seed_store: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
