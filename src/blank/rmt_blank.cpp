#include "blank/rmt_blank.h"

namespace pt {

tRMTBlank::tRMTBlank(uint32_t hostHandle, uint32_t sessionHandle, int64_t dbKey)
    : tInternalClass(hostHandle), FSessionHandle(sessionHandle), FDbKey(dbKey) {}

tRMTBlank::~tRMTBlank() = default;

bool tRMTBlank::SaveToBuffer(char*, int32_t& length, int32_t* resultCode) {
  length = 0;
  SetResultCode(resultCode, RC_OK);
  return true;
}

bool tRMTBlank::LoadFromBuffer(const char*, int32_t, int32_t* resultCode) {
  SetResultCode(resultCode, RC_OK);
  return true;
}

std::string tRMTBlank::GetTemplateValue(int32_t, const std::string&, const std::string*,
                                        uint8_t*) {
  return {};
}

void tRMTBlank::AfterCreate(bool) {}

}  // namespace pt
