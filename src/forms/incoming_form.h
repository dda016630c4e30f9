// TfmIncomingMTF: the editing form of the incoming order blank, and the form
// class the incoming blank registers.
#pragma once

#include "forms/custom_form.h"

namespace pt {

class TfmIncomingMTF : public TfmCustomMTF {
 public:
  // Refreshes the line that shows the running talk (its duration and money).
  virtual void ShowTalkInfo() { ++talkInfoShown_; }
  int talkInfoShown() const { return talkInfoShown_; }

 private:
  int talkInfoShown_ = 0;
};

class tIncomingFormClass : public tFormClass {
 public:
  std::unique_ptr<TfmCustomMTF> Create() const override {
    return std::make_unique<TfmIncomingMTF>();
  }
};

const tIncomingFormClass& IncomingFormClass();

}  // namespace pt
