#include "forms/custom_form.h"

#include "blank/rmt_blank.h"

namespace pt {
namespace {
uint32_t gLastWindow = 0x1000;
}

TfmCustomMTF::~TfmCustomMTF() {
  if (FBlank != nullptr) FBlank->FormGone(this);
  FBlank = nullptr;
}

void TfmCustomMTF::ShowBlankData(const char*, int32_t) {
  Show();
}

void TfmCustomMTF::Show() {
  visible_ = true;
}

void TfmCustomMTF::Hide() {
  if (!visible_) return;
  visible_ = false;
  OnHidden();
}

void TfmCustomMTF::OnHidden() {
  SetBlank(nullptr);
}

uint32_t TfmCustomMTF::WindowHandle() {
  if (window_ == 0) window_ = ++gLastWindow;
  return window_;
}

void TfmCustomMTF::SetBlank(tRMTBlank* blank) {
  if (FBlank != nullptr && FBlank->FForm == this) {
    SaveToBlank();
    FBlank->SetForm(nullptr);
  }
  FBlank = blank;
  if (blank == nullptr) {
    Hide();
    return;
  }
  BeginUpdate();
  blank->SetForm(this);
  EndUpdate();
  Show();
}

void TfmCustomMTF::ForgetBlank(const tRMTBlank* blank) {
  if (blank != nullptr && FBlank == blank) FBlank = nullptr;
}

}  // namespace pt
