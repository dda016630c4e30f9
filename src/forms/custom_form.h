// TfmCustomMTF: the module's editing form. The module keeps one form, created hidden at start; it
// binds one blank at a time (SetBlank), and the blank reaches it only through tBlankView. The
// boundary code shows saved blanks read-only in it and asks its position and window handle.
#pragma once

#include <cstdint>
#include <memory>

#include "blank/blank_view.h"

namespace pt {

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class TfmCustomMTF : public tBlankView {
 public:
  TfmCustomMTF() = default;
  // Lets go of the bound blank without calling it (the form goes first when the module stops).
  virtual ~TfmCustomMTF();
  TfmCustomMTF(const TfmCustomMTF&) = delete;
  TfmCustomMTF& operator=(const TfmCustomMTF&) = delete;

  // Shows a blank given as saved state data read-only (none: an empty blank).
  virtual void ShowBlankData(const char* data, int32_t length);
  virtual void Show();
  // Hides a visible form; its hidden event lets go of the bound blank (SetBlank with none).
  void Hide() override;
  bool Visible() const override { return visible_; }
  // The screen point where the form's content starts.
  virtual ScreenPoint GetContentOrigin() const { return origin_; }
  // The form's window handle, creating the window when it has none yet.
  virtual uint32_t WindowHandle();

  // Binds `blank` and shows it, or with none lets go of the bound blank and hides. The blank bound
  // before saves the form's input (SaveToBlank) and is told SetForm(none) first; the new blank is
  // told SetForm(this form).
  void SetBlank(tRMTBlank* blank) override;
  tRMTBlank* CurrentBlank() const override { return FBlank; }
  void ForgetBlank(const tRMTBlank* blank) override;

  // What the bound blank asks of its form while it is shown.
  void Refresh() override {}
  void UpdateSourceSign() override {}
  void UpdateControlStates() override {}
  void SaveToBlank() override {}
  void FocusField(int32_t) override {}
  bool IsUpdating() const override { return FUpdateCount > 0; }
  void ShowTalkInfo() override {}

  // The update counter: above 0 while the form fills its controls; never below 0.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { FUpdateCount = FUpdateCount > 0 ? FUpdateCount - 1 : 0; }
  int32_t UpdateCount() const { return FUpdateCount; }

 protected:
  // The hidden event of the window.
  virtual void OnHidden();

  tRMTBlank* FBlank = nullptr;
  int32_t FUpdateCount = 0;
  bool visible_ = false;
  ScreenPoint origin_;
  uint32_t window_ = 0;
};

// The form class a blank kind registers: creates the module's form.
class tFormClass {
 public:
  virtual ~tFormClass() = default;
  virtual std::unique_ptr<TfmCustomMTF> Create() const = 0;
};

}  // namespace pt
