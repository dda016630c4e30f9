// tRMTBlank: the base class of every order blank the module keeps. The blank
// answers the host's questions about the order and carries out its commands;
// a blank with Handle 0 is a detached copy that answers from its own fields.
#pragma once

#include <cstdint>
#include <string>

#include "module/record.h"
#include "registry/internal_class.h"

namespace pt {

class tRMTBlank : public tInternalClass {
 public:
  tRMTBlank(uint32_t hostHandle, uint32_t sessionHandle, int64_t dbKey);
  ~tRMTBlank() override;

  // Writes the saved state into `buffer` (room for `length` bytes); `length`
  // receives the state's length.
  virtual bool SaveToBuffer(char* buffer, int32_t& length, int32_t* resultCode);
  virtual bool LoadFromBuffer(const char* buffer, int32_t length, int32_t* resultCode);
  // The value of a print-template placeholder into a value record; the
  // formatted text is returned.
  virtual std::string GetTemplateValue(int32_t templateId, const std::string& name,
                                       const std::string* format, uint8_t* valueRecord);
  // Called by the registry after creating and loading the blank.
  virtual void AfterCreate(bool loaded);

  uint32_t FSessionHandle;
  int64_t FDbKey;
};

}  // namespace pt
