// Readable names of the interface's codes for narration and error messages: messages, host
// requests and result codes, as the public header names them ("MSG_BLANK_SAVE", "RC_OK").
#pragma once

#include <cstdint>
#include <string>

namespace pt::host {

std::string MessageName(int32_t code);
std::string RequestName(int32_t code);
std::string ResultCodeName(int32_t rc);

}  // namespace pt::host
