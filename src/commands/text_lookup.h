#pragma once
// Finds the value kept for a short text, once per row of a long read: the text found last is tried
// first (an application runs for minutes at a time), then an open-addressed table, which costs a
// hash and a comparison where a node-based map also walks a bucket list. Keys are views; what
// they point to must outlive the table.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace commands {

template <class Value>
class TextLookup {
 public:
  // Null when `key` was never added.
  Value* find(std::string_view key) {
    if (last_ < slots_.size() && slots_[last_].key == key) return slots_[last_].value;
    const std::size_t hash = std::hash<std::string_view>{}(key);
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (!slot.value) return nullptr;
      if (slot.hash == hash && slot.key == key) {
        last_ = i;
        return slot.value;
      }
    }
  }

  // `key` must not be in the table yet; `value` must not be null.
  void add(std::string_view key, Value* value) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    place({std::hash<std::string_view>{}(key), key, value});
    ++used_;
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::string_view key;
    Value* value = nullptr;  // null: free
  };

  std::size_t mask() const { return slots_.size() - 1; }

  void place(const Slot& slot) {
    std::size_t i = slot.hash & mask();
    while (slots_[i].value) i = (i + 1) & mask();
    slots_[i] = slot;
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.value) place(slot);
    last_ = slots_.size();
  }

  std::vector<Slot> slots_ = std::vector<Slot>(16);  // a power of two, at most half full
  std::size_t used_ = 0;
  std::size_t last_ = slots_.size();  // the slot found last; past the end when none
};

}  // namespace commands
