#pragma once
// The table a window is named by: the desktop entries by file name and by StartupWMClass, as the
// reading thread last left them. A table never changes once made, so look-ups share it freely; it is
// kept in parts by the hash of each name, and the next table shares every part a change did not
// touch, so that one entry edited costs a part, not the whole table.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace platform {

struct DesktopEntry {
  std::string id;          // the file name, e.g. "org.telegram.desktop.desktop"
  std::string name;        // untranslated
  std::string local_name;  // in the person's language
};

std::string ascii_lower(std::string_view text);

class EntryLookup {
 public:
  static constexpr std::size_t kParts = 64;

  EntryLookup();  // empty

  const DesktopEntry* by_id(const std::string& id) const;
  const DesktopEntry* by_wm_class(const std::string& lower_class) const;
  // An entry file past the cap of files read, read only when a window asks for it.
  bool unread(const std::string& id) const;
  std::size_t applications() const;

 private:
  friend class EntryLookupEditor;
  struct Part {
    std::unordered_map<std::string, DesktopEntry> by_id;
    std::unordered_map<std::string, std::string> id_by_wm_class;  // lower-cased class
    std::unordered_set<std::string> unread;
  };
  static std::size_t part_of(std::string_view key);

  std::array<std::shared_ptr<const Part>, kParts> parts_;
};

// A new table made from an old one: each part is copied at its first change.
class EntryLookupEditor {
 public:
  explicit EntryLookupEditor(const EntryLookup& base) : lookup_(std::make_shared<EntryLookup>(base)) {}

  void set_entry(const std::string& id, std::optional<DesktopEntry> entry);
  void set_unread(const std::string& id, bool unread);
  void set_class(const std::string& lower_class, std::optional<std::string> id);
  std::shared_ptr<const EntryLookup> finish() { return std::move(lookup_); }

 private:
  EntryLookup::Part& part(std::string_view key);

  std::shared_ptr<EntryLookup> lookup_;
  std::array<EntryLookup::Part*, EntryLookup::kParts> copied_{};  // the parts this editor owns
};

}  // namespace platform
