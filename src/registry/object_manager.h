// tObjectManager: binds registry keys to the module's objects and owns them.
// Host handles (1..0x7FFFFFFF) key calls, connections and sessions; blanks get
// a key of their own with the high bit set, which the host uses as the blank's
// handle. Lookups are O(1); entries are freed in the order they were added.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "registry/handle_index.h"
#include "registry/internal_class.h"

namespace pt {

enum ObjectKind : int32_t { ekCall = 1, ekConnection = 2, ekBlank = 3, ekSession = 4 };

struct tObjectManagerItem {
  int32_t Kind;
  uint32_t Key;
  ObjectRef Obj;
};

class tObjectManager {
 public:
  tObjectManager() = default;
  // Frees every entry, first added first.
  ~tObjectManager();
  tObjectManager(const tObjectManager&) = delete;
  tObjectManager& operator=(const tObjectManager&) = delete;

  // The entry with that key, or nullptr (always for 0). Valid until the
  // registry changes.
  tObjectManagerItem* FindItem(uint32_t key);

  // The object registered under the handle, created on first use (none for 0).
  // Whatever is registered under the key is returned, whatever its class.
  ObjectRef CallByHandle(uint32_t handle);
  ObjectRef ConnectionByHandle(uint32_t handle);
  ObjectRef SessionByHandle(uint32_t handle);
  ObjectRef ObjectByKey(uint32_t key) const;
  // The blank registered under the key, or none (also when the key names
  // something else). The blank layer casts it (blank/blank_lookup.h).
  ObjectRef BlankObjectByKey(uint32_t key) const;
  // The same without a share of it (valid until the registry lets it go).
  tInternalClass* BlankPtrByKey(uint32_t key) const {
    const tObjectManagerItem* item = FindBlank(key);
    return item == nullptr ? nullptr : item->Obj.get();
  }

  // Registers a blank under a new blank key and answers the key (0 for none).
  uint32_t AddBlank(ObjectRef blank);
  // The registry key of a registered blank (its handle for the host), or 0.
  uint32_t BlankKey(const tInternalClass* blank) const;

  // Removes the entry without freeing its object. False when not found.
  bool RemoveItem(uint32_t key);
  // Removes the entry and releases the registry's hold on its object. The
  // object is destroyed at once unless the module is still working on it, in
  // which case it goes when that work ends. False when not found.
  bool FreeObject(uint32_t key);

  size_t Count() const { return index_.Count(); }
  // Frees every entry, first added first; objects freed meanwhile may still use
  // the registry (and may add entries, which are freed too).
  void Clear();

 private:
  using List = std::list<tObjectManagerItem>;
  // The entry of the blank registered under the key, or nullptr (also for 0 and other kinds).
  const tObjectManagerItem* FindBlank(uint32_t key) const {
    const List::iterator* it = index_.Find(key);
    return it == nullptr || (*it)->Kind != ekBlank ? nullptr : &**it;
  }
  ObjectRef ByHandle(uint32_t handle, ObjectKind kind);
  List::iterator Append(ObjectKind kind, uint32_t key, ObjectRef obj);
  uint32_t NextBlankKey();

  List items_;
  HandleIndex<List::iterator> index_;
  std::unordered_map<const tInternalClass*, uint32_t> blankKeys_;
  uint32_t lastBlankKey_ = 0x80000000u;
};

// The module's registry; exists from PT_Initialize to PT_Finalize.
extern tObjectManager* ObjectManager;

}  // namespace pt
