/*
 * Owns the registered objects in a list, with an index from key to list position and a map from a
 * blank's address to its key. All three must change together. Calls, connections and sessions are
 * created on the first lookup of their handle, while blanks are added under generated keys.
 * Removal takes an entry out of all three before letting go of the object, because its destruction
 * may lead back into the registry.
 */
#include "registry/object_manager.h"

#include <utility>

#include "registry/rmt_call.h"
#include "registry/rmt_conn.h"
#include "registry/rmt_session.h"

namespace pt {

tObjectManager* ObjectManager = nullptr;

tObjectManager::~tObjectManager() {
  Clear();
}

void tObjectManager::Clear() {
  // Each entry leaves the list before its object goes, so the object's own
  // removal finds nothing and nothing is freed twice.
  while (!items_.empty()) {
    tObjectManagerItem item = std::move(items_.front());
    index_.Erase(item.Key);
    blankKeys_.erase(item.Obj.get());
    items_.pop_front();
    ReleaseHold(item.Obj);
  }
}

tObjectManagerItem* tObjectManager::FindItem(uint32_t key) {
  if (key == 0) return nullptr;
  const List::iterator* it = index_.Find(key);
  // The index stores list iterators, so this goes through the stored iterator to the entry itself.
  return it == nullptr ? nullptr : &**it;
}

ObjectRef tObjectManager::ObjectByKey(uint32_t key) const {
  if (key == 0) return nullptr;
  const List::iterator* it = index_.Find(key);
  return it == nullptr ? nullptr : (*it)->Obj;
}

ObjectRef tObjectManager::BlankObjectByKey(uint32_t key) const {
  const tObjectManagerItem* item = FindBlank(key);
  return item == nullptr ? nullptr : item->Obj;
}

tObjectManager::List::iterator tObjectManager::Append(ObjectKind kind, uint32_t key,
                                                      ObjectRef obj) {
  items_.push_back({kind, key, std::move(obj)});
  auto it = std::prev(items_.end());
  // Insert does not look for duplicates, so the key must be new: ByHandle has looked it up first
  // and NextBlankKey skips keys in use.
  index_.Insert(key, it);
  return it;
}

ObjectRef tObjectManager::ByHandle(uint32_t handle, ObjectKind kind) {
  if (handle == 0) return nullptr;
  // An existing entry is returned whatever its kind; `kind` only decides what is created for an
  // unknown handle.
  if (auto found = ObjectByKey(handle)) return found;
  ObjectRef obj;
  switch (kind) {
    case ekCall:
      obj = std::make_shared<tRMTCall>(handle);
      break;
    case ekConnection:
      obj = std::make_shared<tRMTConn>(handle);
      break;
    default:
      obj = std::make_shared<tRMTSession>(handle);
      break;
  }
  Append(kind, handle, obj);
  return obj;
}

ObjectRef tObjectManager::CallByHandle(uint32_t handle) {
  return ByHandle(handle, ekCall);
}
ObjectRef tObjectManager::ConnectionByHandle(uint32_t handle) {
  return ByHandle(handle, ekConnection);
}
ObjectRef tObjectManager::SessionByHandle(uint32_t handle) {
  return ByHandle(handle, ekSession);
}

uint32_t tObjectManager::NextBlankKey() {
  // Blank keys carry the high bit so they never meet a host handle.
  do {
    // After 0xFFFFFFFF comes 0x80000001 rather than 0, which stands for no key.
    lastBlankKey_ = lastBlankKey_ == 0xFFFFFFFFu ? 0x80000001u : lastBlankKey_ + 1;
  } while (index_.Find(lastBlankKey_) != nullptr);
  return lastBlankKey_;
}

uint32_t tObjectManager::AddBlank(ObjectRef blank) {
  if (blank == nullptr) return 0;
  uint32_t key = NextBlankKey();
  // The address must be recorded before the next line moves `blank` away.
  blankKeys_[blank.get()] = key;
  Append(ekBlank, key, std::move(blank));
  return key;
}

uint32_t tObjectManager::BlankKey(const tInternalClass* blank) const {
  auto it = blankKeys_.find(blank);
  return it == blankKeys_.end() ? 0 : it->second;
}

bool tObjectManager::RemoveItem(uint32_t key) {
  if (key == 0) return false;
  const List::iterator* found = index_.Find(key);
  if (found == nullptr) return false;
  // Copied out first, because Erase shifts slots in the index and `found` points into one of them.
  List::iterator it = *found;
  index_.Erase(key);
  ObjectRef obj = std::move(it->Obj);
  // Finds nothing for objects that were not added as blanks.
  blankKeys_.erase(obj.get());
  items_.erase(it);
  ReleaseHold(obj);
  return true;
}

bool tObjectManager::FreeObject(uint32_t key) {
  if (key == 0) return false;
  const List::iterator* found = index_.Find(key);
  if (found == nullptr) return false;
  List::iterator it = *found;
  index_.Erase(key);
  ObjectRef obj = std::move(it->Obj);
  blankKeys_.erase(obj.get());
  items_.erase(it);
  // While a command works on the object, this only parks the hold inside it until the last command
  // ends. True therefore means that the entry is gone, not that the object is destroyed.
  ReleaseHold(obj);
  return true;
}

}  // namespace pt
