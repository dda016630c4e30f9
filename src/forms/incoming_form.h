// TfmIncomingMTF: the editing form of the incoming order blank, and the form
// class the incoming blank registers.
#pragma once

#include "forms/custom_form.h"

namespace pt {

class TfmIncomingMTF : public TfmCustomMTF {
  Q_OBJECT

 public:
  explicit TfmIncomingMTF(const tBlankClass* blankClass = nullptr);
};

class tIncomingFormClass : public tFormClass {
 public:
  std::unique_ptr<TfmCustomMTF> Create(const tBlankClass* blankClass) const override {
    return std::make_unique<TfmIncomingMTF>(blankClass);
  }
};

const tIncomingFormClass& IncomingFormClass();

}  // namespace pt
