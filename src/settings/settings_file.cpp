#include "settings/settings_file.h"

#include <cerrno>

#include "obs/log.h"
#include "util/atomic_file.h"
#include "util/uuid.h"

namespace settings {
namespace {

constexpr std::string_view kLogTarget = "startup";

void warn(const std::string& message) {
  obs::log(obs::Level::warning, kLogTarget, message);
}

// What load found on disk, and whether it may write the file.
struct Loaded {
  Settings settings;
  bool may_write = true;
};

Loaded read_settings_file(const std::filesystem::path& path) {
  int error_number = 0;
  auto text = util::read_file(path, &error_number);
  if (!text) {
    if (error_number == ENOENT) return {};
    // Replacing a file we could not even read would throw away consents and mode unseen.
    warn("could not read settings, using defaults and leaving the file alone: " + text.error());
    return {.may_write = false};
  }
  auto parsed = parse_settings(*text);
  if (parsed) return {.settings = std::move(*parsed)};

  auto copy = corrupt_copy_path(path);
  if (auto kept = util::write_file_atomic(copy, *text); !kept) {
    warn("could not parse settings (" + parsed.error() + ") nor keep a copy (" + kept.error() +
         "), using defaults and leaving the file alone");
    return {.may_write = false};
  }
  warn("could not parse settings (" + parsed.error() + "), kept a copy at " + copy.string() +
       " and using defaults");
  return {};
}

}  // namespace

std::filesystem::path corrupt_copy_path(const std::filesystem::path& path) {
  return std::filesystem::path(path).concat(".corrupt");
}

Settings load_with_device_id(const std::filesystem::path& path) {
  auto [settings, may_write] = read_settings_file(path);
  if (util::Uuid::parse(settings.device_id)) return settings;

  settings.device_id = util::Uuid::v4().str();
  if (!may_write) return settings;
  if (auto saved = save(path, settings); !saved) warn("could not save installation id: " + saved.error());
  return settings;
}

util::Status save(const std::filesystem::path& path, const Settings& settings) {
  std::string text;
  try {
    text = settings_to_json(settings).dump(2);
  } catch (const nlohmann::json::exception& e) {
    return util::err(std::string("could not encode settings: ") + e.what());
  }
  // A name of its own per save, so concurrent saves never share a temporary file.
  auto temp = std::filesystem::path(path).replace_extension(util::Uuid::v4().str() + ".tmp");
  return util::write_file_atomic(path, text, {.temp_path = temp});
}

}  // namespace settings
