#include "incoming/incoming_mtf.h"

#include "support/cp1251.h"

namespace pt {

std::shared_ptr<tRMTBlank> tIncomingMTFClass::Create(uint32_t hostHandle, uint32_t sessionHandle,
                                                     int64_t dbKey) const {
  return std::make_shared<tIncomingMTF>(hostHandle, sessionHandle, dbKey);
}

const char* tIncomingMTFClass::GetTypeName() const { return PT_W1251("Входящий").data(); }

std::string tIncomingMTFClass::DescribeState(const char*, int32_t) const { return {}; }

const tIncomingMTFClass& IncomingMTFClass() {
  static const tIncomingMTFClass instance;
  return instance;
}

}  // namespace pt
