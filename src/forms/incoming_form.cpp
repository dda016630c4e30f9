#include "forms/incoming_form.h"

namespace pt {

const tIncomingFormClass& IncomingFormClass() {
  static const tIncomingFormClass instance;
  return instance;
}

}  // namespace pt
