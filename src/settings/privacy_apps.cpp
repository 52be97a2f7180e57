#include "settings/privacy_apps.h"

namespace settings {
namespace {

constexpr std::string_view kChat[] = {
    "Zalo",    "WhatsApp", "Telegram",  "Signal",  "Viber",    "WeChat",   "Weixin",
    "QQ",      "LINE",     "KakaoTalk", "Discord", "Messages", "FaceTime", "Element",
    "Threema", "Wire",     "Beeper",    "Ferdium", "Rambox",   "Caprine",
};

constexpr std::string_view kSecurity[] = {
    "1Password",   "Bitwarden", "LastPass", "KeePass",         "KeePassXC", "Keeper",      "NordPass",
    "Proton Pass", "Enpass",    "RoboForm", "Keychain Access", "Passwords", "Ledger Live", "Trezor Suite",
    "Exodus",      "Electrum",  "Sparrow",  "Proton VPN",      "NordVPN",   "TeamViewer",  "AnyDesk",
};

constexpr std::string_view kWork[] = {
    "Slack", "Microsoft Teams", "Zoom",       "zoom.us",     "Webex", "DingTalk",
    "Lark",  "Feishu",          "Mattermost", "Rocket.Chat",
};

constexpr std::string_view kMail[] = {
    "Mail",      "Outlook",  "Thunderbird", "Spark",   "Proton Mail",
    "eM Client", "Mailbird", "Superhuman",  "Airmail",
};

}  // namespace

// Constant-initialised, so it is usable from any other static initialiser.
constinit const std::array<PrivacyAppCategoryView, 4> DEFAULT_PRIVACY_APPS = {{
    {"Chat", kChat},
    {"Security", kSecurity},
    {"Work", kWork},
    {"Mail", kMail},
}};

std::vector<std::string> default_privacy_apps_flat() {
  std::vector<std::string> names;
  for (const auto& category : DEFAULT_PRIVACY_APPS)
    names.insert(names.end(), category.apps.begin(), category.apps.end());
  return names;
}

}  // namespace settings
