// tInternalClass: the base of every object the registry can hold. It carries
// the host handle of the thing it stands for and counts the host requests in
// progress about it; destroying it removes its own registry entry, if any.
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
};

using ObjectRef = std::shared_ptr<tInternalClass>;

}  // namespace pt
