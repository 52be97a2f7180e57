#pragma once
// The desktop entries of the application folders as last read, kept per file so that a change
// reads again only the file or subfolder it touched. One thread keeps it; it hands out lookups,
// which never change and may be shared.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

struct DesktopEntry {
  std::string id;          // the file name, e.g. "org.telegram.desktop.desktop"
  std::string name;        // untranslated
  std::string local_name;  // in the person's language
};

struct EntryLookup {
  std::unordered_map<std::string, DesktopEntry> by_id;
  std::unordered_map<std::string, std::string> id_by_wm_class;  // lower-cased class
  // False when some files were left unread (past the cap): look those up by file name.
  bool complete = true;
};

std::string ascii_lower(std::string_view text);

class DesktopEntryIndex {
 public:
  // `folders` are the "applications" folders, most important first; at most `max_files` files
  // are read in all.
  DesktopEntryIndex(std::vector<std::filesystem::path> folders, std::vector<std::string> languages,
                    std::size_t max_files);

  const std::vector<std::filesystem::path>& folders() const { return folders_; }

  // Reads every entry under `relative` in folder `folder` ("" for the whole folder). Each subfolder
  // (`relative` first) is told to `on_subfolder` before its files are read.
  void read_tree(std::size_t folder, const std::filesystem::path& relative,
                 const std::function<void(const std::filesystem::path&)>& on_subfolder);
  // Forgets the entries under `relative`: the subfolder, or the folder, is gone.
  void forget_tree(std::size_t folder, const std::filesystem::path& relative);
  // Reads one entry again, or forgets it when it is gone.
  void read_file(std::size_t folder, const std::filesystem::path& relative);
  void clear();

  std::shared_ptr<const EntryLookup> lookup() const;

 private:
  struct FileEntry {
    bool read = false;  // false: past the cap
    bool names_an_application = false;
    std::string name;
    std::string local_name;
    std::string wm_class;
  };
  using Files = std::map<std::string, FileEntry>;  // by relative path

  // Reads the file into its place, unless the cap is reached.
  void refresh(Files& files, const std::string& relative, const std::filesystem::path& path);

  const std::vector<std::filesystem::path> folders_;
  const std::vector<std::string> languages_;
  const std::size_t max_files_;
  std::vector<Files> files_;
  std::size_t files_read_ = 0;
  bool cap_logged_ = false;
};

}  // namespace platform
