#pragma once
// The tray's three images (tracking green, idle amber, paused red), drawn once into a private
// folder (mode 0700 under the temporary directory) that the indicator loads its icons from.
// The folder and its files go with the object.
#include <filesystem>
#include <string>

#include "tray/tracking_state.h"
#include "util/result.h"

namespace shell {

class TrayIcons {
 public:
  static util::Result<TrayIcons> create();
  ~TrayIcons();
  TrayIcons(TrayIcons&& other) noexcept;
  TrayIcons& operator=(TrayIcons&&) = delete;
  TrayIcons(const TrayIcons&) = delete;
  TrayIcons& operator=(const TrayIcons&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // The icon name (the file name without ".png") of an image.
  static std::string name(tray::TrayIcon icon);

 private:
  explicit TrayIcons(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::filesystem::path folder_;  // empty once moved from
};

}  // namespace shell
