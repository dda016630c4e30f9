/*
 * Supplies the defaults a blank kind inherits: one template id taken from its type number, and the
 * same help text for any id.
 */
#include "blank/blank_class.h"

#include "blank/blank_template.h"
#include "wire/record.h"

namespace pt {

bool tBlankClass::GetTemplateIds(uint8_t* ids, int32_t capacity, int32_t& count) const {
  count = 1;
  if (ids == nullptr || capacity < 1) return false;
  StoreI32(ids, TemplateId());
  return true;
}

std::string tBlankClass::GetTemplateHelp(int32_t) const {
  return std::string(kBaseTemplateHelp);
}

}  // namespace pt
