#include "forms/custom_form.h"

#include "blank/rmt_blank.h"

namespace pt {
namespace {
uint32_t gLastWindow = 0x1000;
}

TfmCustomMTF::~TfmCustomMTF() {
  if (FBlank != nullptr && FBlank->FForm == this) FBlank->FForm = nullptr;
  FBlank = nullptr;
}

void TfmCustomMTF::ShowBlankData(const char*, int32_t) {
  Show();
}

void TfmCustomMTF::Show() {
  visible_ = true;
  ++calls_.shows;
}

void TfmCustomMTF::Hide() {
  if (!visible_) return;
  visible_ = false;
  ++calls_.hides;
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

void TfmCustomMTF::Refresh() {
  ++calls_.refreshes;
}
void TfmCustomMTF::UpdateSourceSign() {
  ++calls_.sourceSigns;
}
void TfmCustomMTF::UpdateControlStates() {
  ++calls_.controlStates;
}
void TfmCustomMTF::SaveToBlank() {
  ++calls_.saves;
}

void TfmCustomMTF::FocusField(int32_t field) {
  ++calls_.focuses;
  calls_.lastFocusField = field;
}

}  // namespace pt
