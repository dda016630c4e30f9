#include "forms/incoming_form.h"

namespace pt {

TfmIncomingMTF::TfmIncomingMTF(const tBlankClass* blankClass) : TfmCustomMTF(blankClass) {
  setObjectName(QStringLiteral("fmIncomingMTF"));
  // Translation by the incoming form's own section.
  FinishCreation();
}

const tIncomingFormClass& IncomingFormClass() {
  static const tIncomingFormClass instance;
  return instance;
}

}  // namespace pt
