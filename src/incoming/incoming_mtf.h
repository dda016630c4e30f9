// tIncomingMTF: the incoming order blank ("Входящий", blank type 3), the
// blank kind this module registers, and its class object.
#pragma once

#include "blank/blank_class.h"
#include "blank/rmt_blank.h"

namespace pt {

class tIncomingMTF : public tRMTBlank {
 public:
  using tRMTBlank::tRMTBlank;
};

class tIncomingMTFClass : public tBlankClass {
 public:
  std::shared_ptr<tRMTBlank> Create(uint32_t hostHandle, uint32_t sessionHandle,
                                    int64_t dbKey) const override;
  int32_t GetTypeId() const override { return 3; }
  const char* GetTypeName() const override;
  std::string DescribeState(const char* data, int32_t length) const override;
};

const tIncomingMTFClass& IncomingMTFClass();

}  // namespace pt
