// Routing of host messages: RouteMessage checks the record header and hands
// the message to the family handler by the code's high 16 bits (0 object and
// class messages, 3 blank commands, 5 form messages). Every handler is total.
#pragma once

#include <cstdint>

namespace pt {

bool RouteMessage(uint32_t handle, int32_t code, void* record, int32_t* resultCode);
bool HandleObjectMessage(uint32_t handle, int32_t code, void* record, int32_t* resultCode);
bool HandleFormMessage(uint32_t handle, int32_t code, void* record, int32_t* resultCode);
// Blank commands (0x30000..0x3FFFF).
bool HandleBlankCommand(uint32_t handle, int32_t code, void* record, int32_t* resultCode);

}  // namespace pt
