// The updater in the real binary against a local HTTPS host with a test authority, with keys and
// signatures made by Debian's minisign. The release is a tiny script standing in for the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <numeric>

#include "support/ipc_process.h"
#include "support/release_host.h"
#include "support/release_signing.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

using json = nlohmann::ordered_json;
using support::IpcEnvironment;
using support::IpcProcess;
namespace fs = std::filesystem;

namespace {

constexpr const char* kManifestPath = "/download/latest.json";
constexpr const char* kReleasePath = "/files/orvalune";

// Prints its version into $HOME/ran; the padding makes the download take many chunks.
std::string release_script(const std::string& version, std::size_t padding = 2 << 20) {
  return "#!/bin/sh\necho " + version + " > \"$HOME/ran\"\nexit 0\n# " + std::string(padding, 'x') + "\n";
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

struct UpdateWorld {
  support::TempDir dir;
  support::TestAuthority authority = support::TestAuthority::make(dir.path() / "tls");
  support::SigningKey key = support::make_signing_key(dir.path(), "release");
  support::ReleaseHost host{authority};
  fs::path profile = dir.path() / "profile";
  fs::path install_dir = dir.path() / "install";
  fs::path installed = install_dir / "orvalune";

  UpdateWorld() {
    fs::create_directories(install_dir);
    EXPECT_TRUE(util::write_file_atomic(installed, release_script("1.7.22", 0), {.mode = 0755}));
  }

  // Serves `body` as the release of `version`, signed with `signer` over `signed_body`.
  void publish(const std::string& version, const std::string& body, const std::string& trusted_comment,
               bool legacy = false, const support::SigningKey* signer = nullptr,
               const std::string* signed_body = nullptr) {
    const auto file = dir.path() / "to-sign";
    EXPECT_TRUE(util::write_file_atomic(file, signed_body ? *signed_body : body));
    const auto signature = support::sign_release(signer ? *signer : key, file, trusted_comment, legacy);
    host.serve(kReleasePath, {.body = body});
    serve_manifest(version, host.url(kReleasePath), signature);
  }
  void serve_manifest(const std::string& version, const std::string& url,
                      const std::string& signature = "c2ln") {
    json manifest{{"version", version},
                  {"date", "2026-12-01T10:00:00Z"},
                  {"notes", "Faster start"},
                  {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}};
    host.serve(kManifestPath, {.body = manifest.dump()});
  }

  json config() const {
    return {{"manifestUrl", host.url(kManifestPath)},
            {"publicKey", key.public_base64},
            {"caFile", authority.ca_file},
            {"installPath", installed}};
  }
  fs::path downloads() const { return profile / "data" / "com.halvoric.vemtotracking" / "updates"; }
  std::vector<fs::path> downloaded_files() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(downloads(), ec)) files.push_back(entry.path());
    return files;
  }
  std::string installed_text() const { return util::read_file(installed).value(); }
};

std::unique_ptr<IpcProcess> start(UpdateWorld& world, IpcEnvironment environment = {}) {
  environment.root = world.profile;
  auto app = std::make_unique<IpcProcess>(environment);
  EXPECT_TRUE(app->wait_event("ipc-ready"));
  EXPECT_EQ(app->call("test:updater_config", world.config())["ok"], true);
  return app;
}

// The download events already out (all are, once the download call has answered).
std::vector<json> download_events(IpcProcess& app) {
  std::vector<json> events;
  while (auto event = app.wait_event("updater-download", std::chrono::milliseconds(1))) {
    events.push_back((*event)["payload"]);
  }
  return events;
}

std::uint64_t progress_total(const std::vector<json>& events) {
  std::uint64_t total = 0;
  for (const auto& e : events) {
    if (e["event"] == "Progress") total += e["data"]["chunkLength"].get<std::uint64_t>();
  }
  return total;
}

json checked_update(IpcProcess& app) {
  auto check = app.call("plugin:updater|check");
  EXPECT_EQ(check["ok"], true) << check.dump();
  return check["value"];
}

}  // namespace

TEST(Updater, DownloadsVerifiesAndInstallsASignedRelease) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy signature" : "prehashed signature");
    UpdateWorld world;
    const auto body = release_script("1.7.23");
    world.publish("1.7.23", body, "timestamp:1700000000\tfile:orvalune\tversion:1.7.23", legacy);
    auto app = start(world);

    auto update = checked_update(*app);
    ASSERT_TRUE(update.is_object()) << update.dump();
    EXPECT_EQ(update["version"], "1.7.23");
    EXPECT_EQ(update["currentVersion"], "1.7.22");
    EXPECT_EQ(update["date"], "2026-12-01T10:00:00Z");
    EXPECT_EQ(update["body"], "Faster start");
    const auto handle = update["handle"];

    auto downloaded = app->call("plugin:updater|download", {{"handle", handle}}, std::chrono::seconds(60));
    ASSERT_EQ(downloaded["ok"], true) << downloaded.dump();
    auto events = download_events(*app);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(),
              (json{{"handle", handle}, {"event", "Started"}, {"data", {{"contentLength", body.size()}}}}));
    EXPECT_EQ(events.back(), (json{{"handle", handle}, {"event", "Finished"}}));
    for (std::size_t i = 1; i + 1 < events.size(); ++i) EXPECT_EQ(events[i]["event"], "Progress");
    EXPECT_EQ(progress_total(events), body.size());

    // Kept private until installed; the installed program is untouched so far.
    auto files = world.downloaded_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(mode_of(files[0]), 0600u);
    EXPECT_EQ(mode_of(world.downloads()), 0700u);
    EXPECT_EQ(world.installed_text(), release_script("1.7.22", 0));

    auto installed = app->call("plugin:updater|install", {{"handle", handle}});
    ASSERT_EQ(installed["ok"], true) << installed.dump();
    EXPECT_EQ(world.installed_text(), body);
    EXPECT_EQ(mode_of(world.installed), 0755u);
    EXPECT_EQ(std::distance(fs::directory_iterator(world.install_dir), fs::directory_iterator()), 1);
    support::run_tool({"/usr/bin/env", "HOME=" + world.dir.path().string(), world.installed});
    EXPECT_EQ(util::read_file(world.dir.path() / "ran").value(), "1.7.23\n");
  }
}

TEST(Updater, RefusesReleasesItCannotTrustAndKeepsNothing) {
  UpdateWorld world;
  const auto other_key = support::make_signing_key(world.dir.path(), "other");
  auto app = start(world);
  const auto body = release_script("1.7.23", 200'000);
  const auto altered = release_script("1.7.23", 200'001);
  struct Case {
    const char* name;
    std::function<void()> publish;
    std::string error;
  };
  const std::vector<Case> cases{
      {"no signed version", [&] { world.publish("1.7.23", body, "timestamp:1700000000\tfile:orvalune"); },
       "the signature does not specify the version it was signed for"},
      {"another version", [&] { world.publish("1.7.23", body, "version:1.7.24"); },
       "the release was signed for version 1.7.24, but the manifest announces version 1.7.23"},
      {"wrong key", [&] { world.publish("1.7.23", body, "version:1.7.23", false, &other_key); },
       "the release is signed with another key"},
      {"altered file", [&] { world.publish("1.7.23", altered, "version:1.7.23", false, nullptr, &body); },
       "the release file does not match its signature"},
      {"cut off",
       [&] {
         world.publish("1.7.23", body, "version:1.7.23");
         world.host.serve(kReleasePath, {.body = body, .announced_length = body.size() + 1000});
       },
       "the download was cut off before its end"},
      {"oversize",
       [&] {
         world.publish("1.7.23", body, "version:1.7.23");
         world.host.serve(kReleasePath, {.body = body, .announced_length = 600ull << 20});
       },
       "the download is larger than the 536870912 bytes allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.publish();
    auto handle = checked_update(*app)["handle"];
    auto downloaded = app->call("plugin:updater|download", {{"handle", handle}}, std::chrono::seconds(60));
    ASSERT_EQ(downloaded["ok"], false);
    EXPECT_EQ(downloaded["error"].get<std::string>().rfind(c.error, 0), 0u) << downloaded["error"];
    for (const auto& e : download_events(*app)) EXPECT_NE(e["event"], "Finished");
    EXPECT_TRUE(world.downloaded_files().empty());
    EXPECT_EQ(app->call("plugin:updater|install", {{"handle", handle}})["error"],
              "the update has not been downloaded yet");
    EXPECT_EQ(world.installed_text(), release_script("1.7.22", 0));
  }
}

TEST(Updater, RefusesInsecureTransport) {
  UpdateWorld world;
  support::ReleaseHost plain(std::nullopt);
  const auto stranger = support::TestAuthority::make(world.dir.path() / "stranger");
  world.publish("1.7.23", release_script("1.7.23", 1000), "version:1.7.23");
  auto app = start(world);
  auto check_error = [&](json config) {
    EXPECT_EQ(app->call("test:updater_config", config)["ok"], true);
    auto check = app->call("plugin:updater|check");
    EXPECT_EQ(check["ok"], false) << check.dump();
    return check["error"].get<std::string>();
  };
  const std::string not_https = "refused an update address that is not https";
  const std::string untrusted = "the update host's certificate is not trusted";

  plain.serve(kManifestPath, {.body = "{}"});
  auto config = world.config();
  config["manifestUrl"] = plain.url(kManifestPath);
  EXPECT_EQ(check_error(config).rfind(not_https, 0), 0u);

  config["manifestUrl"] = "ftp://127.0.0.1/download/latest.json";
  EXPECT_EQ(check_error(config).rfind(not_https, 0), 0u);

  world.host.serve("/moved.json", {.redirect_to = plain.url(kManifestPath)});
  config["manifestUrl"] = world.host.url("/moved.json");
  EXPECT_EQ(check_error(config).rfind(not_https, 0), 0u);

  config = world.config();
  config["caFile"] = stranger.ca_file;
  EXPECT_EQ(check_error(config).rfind(untrusted, 0), 0u);

  // The release itself redirected to plain HTTP.
  plain.serve(kReleasePath, {.body = release_script("1.7.23", 1000)});
  world.host.serve("/files/moved", {.redirect_to = plain.url(kReleasePath)});
  world.serve_manifest("1.7.23", world.host.url("/files/moved"),
                       support::sign_release(world.key, world.dir.path() / "to-sign", "version:1.7.23"));
  EXPECT_EQ(app->call("test:updater_config", world.config())["ok"], true);
  auto handle = checked_update(*app)["handle"];
  auto downloaded = app->call("plugin:updater|download", {{"handle", handle}});
  EXPECT_EQ(downloaded["error"].get<std::string>().rfind(not_https, 0), 0u) << downloaded.dump();
  EXPECT_TRUE(world.downloaded_files().empty());

  EXPECT_EQ(check_error({}),
            "updates are not set up in this build: it has no update address or no public key");
}

TEST(Updater, AReleaseNotAboveTheRunningVersionIsNoUpdate) {
  UpdateWorld world;
  auto app = start(world);
  for (const char* version : {"1.7.22", "1.7.3", "1.7.22-rc.1"}) {
    world.publish(version, release_script(version, 10), std::string("version:") + version);
    auto check = app->call("plugin:updater|check");
    EXPECT_EQ(check, (json{{"id", check["id"]}, {"ok", true}, {"value", nullptr}})) << version;
  }
  EXPECT_EQ(app->call("plugin:updater|download", {{"handle", 99}})["error"],
            "no update has the handle 99: check for updates again");
  EXPECT_EQ(app->call("plugin:updater|download", {{"handle", "1"}})["error"],
            "plugin:updater|download needs a whole-number \"handle\"");
}

TEST(Updater, ProgressComesInOrderAtABoundedRate) {
  UpdateWorld world;
  const auto body = release_script("1.7.23", 4 << 20);
  world.publish("1.7.23", body, "version:1.7.23");
  world.host.serve(kReleasePath,
                   {.body = body, .chunk_size = 32 * 1024, .chunk_delay = std::chrono::milliseconds(4)});
  auto app = start(world);
  auto handle = checked_update(*app)["handle"];

  const auto began = std::chrono::steady_clock::now();
  auto downloaded = app->call("plugin:updater|download", {{"handle", handle}}, std::chrono::seconds(120));
  const auto elapsed = std::chrono::steady_clock::now() - began;
  ASSERT_EQ(downloaded["ok"], true) << downloaded.dump();
  auto events = download_events(*app);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()["event"], "Started");
  EXPECT_EQ(events.back()["event"], "Finished");
  EXPECT_EQ(progress_total(events), body.size());
  // 128 chunks over at least half a second: without pacing there would be one event per chunk.
  const auto progress = static_cast<long>(events.size()) - 2;
  EXPECT_LE(progress, elapsed / std::chrono::milliseconds(50) + 2) << progress << " events";
}

TEST(Updater, AFolderTheUserCannotWriteIsLeftToTheSystem) {
  UpdateWorld world;
  world.publish("1.7.23", release_script("1.7.23", 1000), "version:1.7.23");
  IpcEnvironment environment;
  if (::geteuid() == 0) {
    // Root writes anywhere: run the program as an unprivileged user, who must reach the files.
    environment.command_prefix = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                  "--"};
    fs::permissions(world.dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(world.profile / "home");
    for (const auto& path : {world.profile, world.profile / "home"}) fs::permissions(path, fs::perms::all);
    fs::permissions(world.authority.ca_file,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  fs::permissions(world.install_dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
  auto app = start(world, environment);
  auto handle = checked_update(*app)["handle"];
  auto downloaded = app->call("plugin:updater|download", {{"handle", handle}});
  ASSERT_EQ(downloaded["ok"], true) << downloaded.dump();
  auto installed = app->call("plugin:updater|install", {{"handle", handle}});
  EXPECT_EQ(
      installed["error"],
      "this installation is managed by the system: its folder is not writable, so install the update with "
      "the system's package manager");
  EXPECT_EQ(world.installed_text(), release_script("1.7.22", 0));
  EXPECT_EQ(std::distance(fs::directory_iterator(world.install_dir), fs::directory_iterator()), 1);
}

TEST(Updater, InstallPutsInPlaceOnlyTheBytesThatWereVerified) {
  struct Case {
    const char* name;
    bool legacy;
    bool replace_file;  // a new file renamed over the download, else the download rewritten in place
  };
  for (const auto& c :
       {Case{"rewritten in place", false, false}, Case{"legacy, rewritten in place", true, false},
        Case{"another file put in its place", false, true}}) {
    SCOPED_TRACE(c.name);
    UpdateWorld world;
    const auto body = release_script("1.7.23", 1000);
    world.publish("1.7.23", body, "version:1.7.23", c.legacy);
    auto app = start(world);
    auto handle = checked_update(*app)["handle"];
    ASSERT_EQ(app->call("plugin:updater|download", {{"handle", handle}})["ok"], true);
    const auto files = world.downloaded_files();
    ASSERT_EQ(files.size(), 1u);
    const auto forged = release_script("6.6.6", 1000);
    if (c.replace_file) {
      ASSERT_TRUE(util::write_file_atomic(files[0], forged));
    } else {
      std::ofstream(files[0], std::ios::in | std::ios::out | std::ios::binary) << forged;
    }

    auto installed = app->call("plugin:updater|install", {{"handle", handle}});
    if (c.replace_file) {
      // The verified file is still held open: its bytes go in, never the path's new ones.
      ASSERT_EQ(installed["ok"], true) << installed.dump();
      EXPECT_EQ(world.installed_text(), body);
      continue;
    }
    EXPECT_EQ(installed["error"],
              "cannot install the update: the downloaded release changed after it was verified, so it was "
              "discarded: download the update again");
    EXPECT_EQ(world.installed_text(), release_script("1.7.22", 0));
    EXPECT_EQ(std::distance(fs::directory_iterator(world.install_dir), fs::directory_iterator()), 1);
    EXPECT_TRUE(world.downloaded_files().empty());
    EXPECT_EQ(app->call("plugin:updater|install", {{"handle", handle}})["error"],
              "the update has not been downloaded yet");
    // Downloaded again, it installs.
    ASSERT_EQ(app->call("plugin:updater|download", {{"handle", handle}})["ok"], true);
    ASSERT_EQ(app->call("plugin:updater|install", {{"handle", handle}})["ok"], true);
    EXPECT_EQ(world.installed_text(), body);
  }
}

TEST(Updater, ASlowHostFailsTheCheckOrDownloadAndARetryWorks) {
  UpdateWorld world;
  const auto body = release_script("1.7.23", 1 << 20);
  world.publish("1.7.23", body, "version:1.7.23");
  auto app = start(world);
  auto config = world.config();
  config["manifestDeadlineMs"] = 1500;
  // The trickle's window ends well before the deadline, so which limit ends it never depends on timing.
  config["releaseDeadlineMs"] = 3000;
  config["slowWindowMs"] = 1500;
  ASSERT_EQ(app->call("test:updater_config", config)["ok"], true);

  // The manifest a byte at a time.
  world.host.serve(kManifestPath, {.body = json{{"version", "1.7.23"}, {"platforms", json::object()}}.dump(),
                                   .chunk_size = 1,
                                   .chunk_delay = std::chrono::milliseconds(100)});
  auto check = app->call("plugin:updater|check");
  EXPECT_EQ(check["error"],
            "the update host did not send the release manifest within 1.5 seconds: try again later");

  // Retried, the check works; the release comes as a trickle (640 bytes a second), then fast
  // enough but for longer than its deadline.
  world.publish("1.7.23", body, "version:1.7.23");
  const auto handle = checked_update(*app)["handle"];
  struct Case {
    std::size_t chunk;
    std::string error;
  };
  for (const auto& c :
       {Case{
            64,
            "the update host sent the release at under 4096 bytes a second for 1.5 seconds: try again later"},
        Case{16 * 1024, "the update host did not send the release within 3 seconds: try again later"}}) {
    world.host.serve(kReleasePath,
                     {.body = body, .chunk_size = c.chunk, .chunk_delay = std::chrono::milliseconds(100)});
    auto downloaded = app->call("plugin:updater|download", {{"handle", handle}});
    EXPECT_EQ(downloaded["error"], c.error);
    EXPECT_TRUE(world.downloaded_files().empty());
  }

  world.host.serve(kReleasePath, {.body = body});
  auto retried = app->call("plugin:updater|download", {{"handle", handle}});
  ASSERT_EQ(retried["ok"], true) << retried.dump();
  ASSERT_EQ(app->call("plugin:updater|install", {{"handle", handle}})["ok"], true);
  EXPECT_EQ(world.installed_text(), body);
}

TEST(Updater, RestartRunsTheInstalledProgram) {
  // A copy of the program installs over itself twice, then restarts into what it installed last.
  UpdateWorld world;
  fs::copy_file(support::orvalune_binary(), world.installed, fs::copy_options::overwrite_existing);
  auto app = start(world, {.binary = world.installed});
  auto config = world.config();
  config.erase("installPath");  // the running program itself
  EXPECT_EQ(app->call("test:updater_config", config)["ok"], true);
  for (const char* version : {"1.7.23", "1.7.24"}) {
    SCOPED_TRACE(version);
    world.publish(version, release_script(version, 1000), std::string("version:") + version);
    auto handle = checked_update(*app)["handle"];
    ASSERT_EQ(app->call("plugin:updater|download", {{"handle", handle}})["ok"], true);
    auto installed = app->call("plugin:updater|install", {{"handle", handle}});
    ASSERT_EQ(installed["ok"], true) << installed.dump();
    // Once replaced, the running process's own link names "orvalune (deleted)": never a target.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(world.install_dir))
      names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"orvalune"});
    EXPECT_EQ(world.installed_text(), release_script(version, 1000));
  }
  app->send_line(R"({"id": "restart", "cmd": "plugin:process|restart", "args": {}})");
  EXPECT_EQ(app->wait_exit(std::chrono::seconds(30)), 0);
  EXPECT_EQ(util::read_file(world.profile / "home" / "ran").value(), "1.7.24\n");
}
