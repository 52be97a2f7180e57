#include "platform/desktop_entries/entry_lookup.h"

#include <algorithm>
#include <functional>

namespace platform {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

EntryLookup::EntryLookup() {
  parts_.fill(std::make_shared<const Part>());
}

std::size_t EntryLookup::part_of(std::string_view key) {
  return std::hash<std::string_view>{}(key) % kParts;
}

const DesktopEntry* EntryLookup::by_id(const std::string& id) const {
  const Part& part = *parts_[part_of(id)];
  const auto found = part.by_id.find(id);
  return found == part.by_id.end() ? nullptr : &found->second;
}

const DesktopEntry* EntryLookup::by_wm_class(const std::string& lower_class) const {
  const Part& part = *parts_[part_of(lower_class)];
  const auto found = part.id_by_wm_class.find(lower_class);
  return found == part.id_by_wm_class.end() ? nullptr : by_id(found->second);
}

bool EntryLookup::unread(const std::string& id) const {
  return parts_[part_of(id)]->unread.contains(id);
}

std::size_t EntryLookup::applications() const {
  std::size_t count = 0;
  for (const auto& part : parts_) count += part->by_id.size();
  return count;
}

EntryLookup::Part& EntryLookupEditor::part(std::string_view key) {
  const std::size_t index = EntryLookup::part_of(key);
  if (!copied_[index]) {
    auto copy = std::make_shared<EntryLookup::Part>(*lookup_->parts_[index]);
    copied_[index] = copy.get();
    lookup_->parts_[index] = std::move(copy);
  }
  return *copied_[index];
}

void EntryLookupEditor::set_entry(const std::string& id, std::optional<DesktopEntry> entry) {
  auto& by_id = part(id).by_id;
  if (entry) {
    by_id.insert_or_assign(id, std::move(*entry));
  } else {
    by_id.erase(id);
  }
}

void EntryLookupEditor::set_unread(const std::string& id, bool unread) {
  auto& ids = part(id).unread;
  if (unread) {
    ids.insert(id);
  } else {
    ids.erase(id);
  }
}

void EntryLookupEditor::set_class(const std::string& lower_class, std::optional<std::string> id) {
  auto& classes = part(lower_class).id_by_wm_class;
  if (id) {
    classes.insert_or_assign(lower_class, std::move(*id));
  } else {
    classes.erase(lower_class);
  }
}

}  // namespace platform
