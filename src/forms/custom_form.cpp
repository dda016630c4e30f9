#include "forms/custom_form.h"

namespace pt {
namespace {
uint32_t gLastWindow = 0x1000;
}

void TfmCustomMTF::ShowBlankData(const char*, int32_t) { visible_ = true; }

uint32_t TfmCustomMTF::WindowHandle() {
  if (window_ == 0) window_ = ++gLastWindow;
  return window_;
}

}  // namespace pt
