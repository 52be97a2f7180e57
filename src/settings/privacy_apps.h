#pragma once
// The built-in list of applications whose windows are never captured in window mode: messengers,
// password managers and wallets, remote-control and meeting tools, mail clients.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// One category of the built-in list; the names point into static storage.
struct PrivacyAppCategoryView {
  std::string_view key;
  std::span<const std::string_view> apps;
};

// "Chat", "Security", "Work", "Mail", in that order; 60 names in all.
extern const std::array<PrivacyAppCategoryView, 4> DEFAULT_PRIVACY_APPS;

// All names in table order, category by category, as owned copies.
std::vector<std::string> default_privacy_apps_flat();

}  // namespace settings
