#pragma once
// The desktop entries of the application folders as last read, kept per file so that a change
// reads again only the file or subfolder it touched, and the table a window is named by changes
// only where those files' ids and classes are. One thread keeps it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/desktop_entries/desktop_entry_file.h"
#include "platform/desktop_entries/entry_lookup.h"

namespace platform {

class DesktopEntryIndex {
 public:
  // `folders` are the "applications" folders, most important first; at most `max_files` files
  // are read in all, others only when a window asks for them (`read_wanted`).
  DesktopEntryIndex(std::vector<std::filesystem::path> folders, std::vector<std::string> languages,
                    std::size_t max_files, EntryReader read = read_desktop_entry);

  const std::vector<std::filesystem::path>& folders() const { return folders_; }

  // Reads every entry under `relative` in folder `folder` ("" for the whole folder) and forgets
  // those no longer there. Each subfolder (`relative` first) is told to `on_subfolder` before its
  // files are read.
  void read_tree(std::size_t folder, const std::filesystem::path& relative,
                 const std::function<void(const std::filesystem::path&)>& on_subfolder);
  // Forgets the entries under `relative`: the subfolder, or the folder, is gone.
  void forget_tree(std::size_t folder, const std::filesystem::path& relative);
  // Reads one entry again, or forgets it when it is gone.
  void read_file(std::size_t folder, const std::filesystem::path& relative);
  // Reads the entry file of `id` left unread past the cap.
  void read_wanted(const std::string& id);

  // Whether the table differs from the last one `lookup` gave.
  bool changed() const { return !dirty_ids_.empty(); }
  // The table as read now, sharing with the last one all it did not change.
  std::shared_ptr<const EntryLookup> lookup();

 private:
  struct Entry {
    bool read = false;  // false: past the cap
    bool names_an_application = false;
    std::string name;
    std::string local_name;
    std::string wm_class;
    std::string error;  // why it could not be read: said once, until the reason changes

    bool operator==(const Entry&) const = default;
  };
  struct File {
    Entry entry;
    std::uint64_t walk = 0;  // the last reading of its folder that saw it
  };
  using Files = std::map<std::string, File>;  // by relative path
  struct Folder {
    Files files;
    std::set<std::pair<std::string, std::string>> ids;  // (id, relative path): the first of an id counts
  };
  struct Classed {  // an id in the table under a StartupWMClass
    std::size_t folder;
    std::string lower_class;
  };

  // Reads the file into its place; unless `wanted`, a file not read yet is read only under the cap.
  File& refresh(std::size_t folder, const std::string& relative, const std::filesystem::path& path,
                bool wanted = false);
  Entry read_entry(const std::filesystem::path& path, const std::string& logged_error);
  void erase(std::size_t folder, Files::iterator file);
  struct Found {
    std::size_t folder;
    const std::string& relative;
    const Entry& entry;
  };
  // The file an id is known by: the first folder that has it decides.
  std::optional<Found> winner(const std::string& id) const;
  void settle(EntryLookupEditor& editor, const std::string& id, std::set<std::string>& dirty_classes);

  const std::vector<std::filesystem::path> folders_;
  const std::vector<std::string> languages_;
  const std::size_t max_files_;
  const EntryReader read_;
  std::vector<Folder> folder_files_;
  std::size_t files_read_ = 0;
  std::uint64_t walks_ = 0;
  bool cap_logged_ = false;

  std::set<std::string> dirty_ids_;  // ids whose file changed since the last table
  std::unordered_map<std::string, Classed> classed_;
  // Ids of each class as (folder, id): the first names the class.
  std::map<std::string, std::set<std::pair<std::size_t, std::string>>> class_ids_;
  std::shared_ptr<const EntryLookup> lookup_ = std::make_shared<const EntryLookup>();
};

}  // namespace platform
