// tInternalClass: the base of every object the registry can hold. It carries
// the host handle of the thing it stands for and counts the host requests and
// the commands in progress about it; destroying it removes its own registry
// entry, if any. The registry lets go of a busy object only when its last
// command ends (ReleaseHold, CommandHold).
#pragma once

#include <cstdint>
#include <memory>

namespace pt {

class tInternalClass : public std::enable_shared_from_this<tInternalClass> {
 public:
  explicit tInternalClass(uint32_t handle) : Handle(handle) {}
  virtual ~tInternalClass();
  tInternalClass(const tInternalClass&) = delete;
  tInternalClass& operator=(const tInternalClass&) = delete;

  void EnterRequest() { ++RequestDepth; }
  void LeaveRequest() { RequestDepth = RequestDepth > 0 ? RequestDepth - 1 : 0; }

  // The host's handle of the thing this object stands for; 0 for none.
  uint32_t Handle;
  // Host requests in progress about this object.
  int32_t RequestDepth = 0;
  // Commands of the host working on this object (the module runs on one thread).
  int32_t CommandDepth = 0;
  // The registry's hold, kept here when the registry let go while a command worked on the
  // object; released when the last command ends.
  std::shared_ptr<tInternalClass> KeptForCommand;
};

using ObjectRef = std::shared_ptr<tInternalClass>;

// Lets go of a hold on an object: at once, or, while a command works on it, when the last
// command ends. Never throws (a destructor that does is ignored).
void ReleaseHold(ObjectRef& obj) noexcept;

// Keeps an object alive for a command that uses it by plain pointer, without touching its
// reference count: the registry's hold on it, dropped meanwhile (the host freed it from inside
// a request), is released when the last such command ends.
class CommandHold {
 public:
  explicit CommandHold(tInternalClass& obj) : obj_(obj) { ++obj_.CommandDepth; }
  ~CommandHold() {
    if (--obj_.CommandDepth == 0 && obj_.KeptForCommand != nullptr) {
      ObjectRef last = std::move(obj_.KeptForCommand);
      ReleaseHold(last);
    }
  }
  CommandHold(const CommandHold&) = delete;
  CommandHold& operator=(const CommandHold&) = delete;

 private:
  tInternalClass& obj_;
};

}  // namespace pt
