// Creation of blanks for message 2 and for the host's copies: a blank of the registered blank
// class, loaded from its saved state and registered under a new blank key.
#pragma once

#include <cstdint>
#include <memory>

namespace pt {

class tObjectManager;
class tRMTBlank;

// Creates a blank of the registered blank class, loads it from `data` and registers it under a
// new blank key; none for the key (-1, -1), no blank class, or data that does not load. Errors
// from the blank propagate to the caller.
std::shared_ptr<tRMTBlank> CreateBlank(tObjectManager& registry, uint32_t hostHandle,
                                       uint32_t sessionHandle, int32_t keyLow, int32_t keyHigh,
                                       const char* data, int32_t dataLength);

}  // namespace pt
