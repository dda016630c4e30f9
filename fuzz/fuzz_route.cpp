// Feeds arbitrary message records to the module's router: the first four
// bytes pick the message code and the handle, the rest is the record, whose
// Size field never claims more than the bytes there are.
#include <cstdint>
#include <cstring>
#include <vector>

#include "module/incoming_registration.h"
#include "pt_module.h"
#include "wire/record.h"

namespace {

constexpr int32_t kCodes[] = {
    PT_MSG_FREE_OBJECT,          PT_MSG_CREATE_BLANK,
    PT_MSG_GET_TEMPLATE_VALUE,   PT_MSG_GET_TEMPLATE_IDS,
    PT_MSG_GET_TEMPLATE_HELP,    PT_MSG_GET_TYPE_OPTION,
    PT_MSG_VIEW_BLANK_DATA,      PT_MSG_HIDE_FORM,
    PT_MSG_GET_FORM_ORIGIN,      PT_MSG_DESCRIBE_BLANK_DATA,
    PT_MSG_BLANK_SAVE,           PT_MSG_BLANK_GET_FIELD,
    PT_MSG_BLANK_SET_FIELD,      PT_MSG_BLANK_VALUES,
    PT_MSG_BLANK_GET_DIAL_LIST,  PT_MSG_BLANK_TRANSLATE_NUMBER,
    PT_MSG_BLANK_GET_PARTY_INFO, PT_MSG_BLANK_GET_CAPTION,
    PT_MSG_BLANK_ATTACH_CALL,    PT_MSG_BLANK_TALK_END,
    PT_MSG_BLANK_SHOW,
};

uint32_t gBlank = 0;

int32_t Host(int32_t, uint32_t, int32_t, void*, int32_t*) {
  return 0;
}

void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  pt::RegisterIncomingBlankType();
  int32_t typeId = 0;
  const char* typeName = nullptr;
  PT_Initialize(0, &typeId, &typeName, &Host, nullptr);
  std::vector<uint8_t> create(37, 0);
  pt::StoreI32(create.data(), 37);
  pt::StoreI32(create.data() + 17, 1);
  PT_ProcessMessage(0, PT_MSG_CREATE_BLANK, create.data(), nullptr);
  gBlank = pt::LoadU32(create.data() + 33);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  if (size < 2) return 0;
  int32_t code = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
  uint32_t handle = (data[1] & 1) != 0 ? gBlank : data[1];
  std::vector<uint8_t> record(data + 2, data + size);
  if (record.size() < 4) record.resize(4);
  // The Size field may claim less than the bytes given, never more.
  uint32_t claimed = pt::LoadU32(record.data());
  if (claimed > record.size()) pt::StoreU32(record.data(), static_cast<uint32_t>(record.size()));
  int32_t rc = 0;
  if (code == PT_MSG_FREE_OBJECT && handle == gBlank) return 0;  // keep the blank
  PT_ProcessMessage(handle, code, record.data(), &rc);
  return 0;
}
