// TfmIncomingMTF: the editing form of the incoming order blank, and the form
// class the incoming blank registers.
#pragma once

#include "forms/custom_form.h"

namespace pt {

class TfmIncomingMTF : public TfmCustomMTF {};

class tIncomingFormClass : public tFormClass {
 public:
  std::unique_ptr<TfmCustomMTF> Create() const override {
    return std::make_unique<TfmIncomingMTF>();
  }
};

const tIncomingFormClass& IncomingFormClass();

}  // namespace pt
