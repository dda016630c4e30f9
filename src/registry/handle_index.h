// HandleIndex: the registry's lookup table from a 32-bit key to its entry. An
// open-addressing table with linear probing; keys are spread by Fibonacci
// hashing, so that consecutive handles do not form one long run of slots that
// every lookup of a key not in the table (a host's handle) would walk to its
// end. Removal shifts the following slots back, so no deleted markers pile up.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pt {

template <class Value>
class HandleIndex {
 public:
  HandleIndex() : slots_(kInitialSlots) {}

  // The value stored for `key`, or nullptr (valid until the table changes).
  // The key 0 is never stored.
  const Value* Find(uint32_t key) const {
    if (key == 0) return nullptr;
    for (size_t i = SlotOf(key);; i = (i + 1) & Mask()) {
      const Slot& s = slots_[i];
      if (s.key == key) return &s.value;
      if (s.key == 0) return nullptr;
    }
  }

  // Stores `value` for a key that is not in the table yet.
  void Insert(uint32_t key, Value value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place(key, value);
    ++count_;
  }

  // Removes the key; false when it was not there.
  bool Erase(uint32_t key) {
    if (key == 0) return false;
    size_t i = SlotOf(key);
    while (slots_[i].key != key) {
      if (slots_[i].key == 0) return false;
      i = (i + 1) & Mask();
    }
    // Move back every following slot that may sit in the hole's place.
    for (size_t j = (i + 1) & Mask(); slots_[j].key != 0; j = (j + 1) & Mask()) {
      size_t home = SlotOf(slots_[j].key);
      bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (movable) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = Slot{};
    --count_;
    return true;
  }

  size_t Count() const { return count_; }
  void Clear() {
    slots_.assign(kInitialSlots, Slot{});
    shift_ = ShiftFor(kInitialSlots);
    count_ = 0;
  }

 private:
  struct Slot {
    uint32_t key = 0;
    Value value{};
  };
  static constexpr size_t kInitialSlots = 16;

  size_t Mask() const { return slots_.size() - 1; }
  // The top bits of the key times 2^64 / golden ratio: consecutive keys land
  // far apart, and so do keys that differ only in their high bits.
  size_t SlotOf(uint32_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  // The shift that keeps as many top bits as a table of `slots` (a power of two) needs.
  static constexpr int ShiftFor(size_t slots) { return 64 - std::countr_zero(slots); }
  void Place(uint32_t key, Value value) {
    size_t i = SlotOf(key);
    while (slots_[i].key != 0) i = (i + 1) & Mask();
    slots_[i] = Slot{key, value};
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    shift_ = ShiftFor(slots_.size());
    for (const Slot& s : old) {
      if (s.key != 0) Place(s.key, s.value);
    }
  }

  std::vector<Slot> slots_;
  int shift_ = ShiftFor(kInitialSlots);
  size_t count_ = 0;
};

}  // namespace pt
