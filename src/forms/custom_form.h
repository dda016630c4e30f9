// TfmCustomMTF: the module's editing form as the blank and the boundary code see it. The module
// keeps one form, created hidden at start; it binds one blank at a time (SetBlank) and is reached
// by the blank only through the narrow virtual operations below, so the real window can plug in.
#pragma once

#include <cstdint>
#include <memory>

namespace pt {

class tRMTBlank;

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class TfmCustomMTF {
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
  virtual void Hide();
  bool Visible() const { return visible_; }
  // The screen point where the form's content starts.
  virtual ScreenPoint GetContentOrigin() const { return origin_; }
  // The form's window handle, creating the window when it has none yet.
  virtual uint32_t WindowHandle();

  // Binds `blank` and shows it, or with none lets go of the bound blank and hides. The blank bound
  // before saves the form's input (SaveToBlank) and is told SetForm(none) first; the new blank is
  // told SetForm(this form).
  virtual void SetBlank(tRMTBlank* blank);
  tRMTBlank* CurrentBlank() const { return FBlank; }
  // The blank is being destroyed: forget it without calling it back.
  void ForgetBlank(const tRMTBlank* blank);

  // What the bound blank asks of its form while it is shown.
  virtual void Refresh();
  virtual void UpdateSourceSign();
  virtual void UpdateControlStates();
  virtual void SaveToBlank();
  virtual void FocusField(int32_t field);

  // The update counter: above 0 while the form fills its controls; never below 0.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { FUpdateCount = FUpdateCount > 0 ? FUpdateCount - 1 : 0; }
  int32_t UpdateCount() const { return FUpdateCount; }

  // What the headless form was asked to do, for tests of the blank's side of the binding.
  struct Calls {
    int32_t shows = 0;
    int32_t hides = 0;
    int32_t refreshes = 0;
    int32_t sourceSigns = 0;
    int32_t controlStates = 0;
    int32_t saves = 0;
    int32_t focuses = 0;
    int32_t lastFocusField = -1;
  };
  const Calls& calls() const { return calls_; }

 protected:
  // The hidden event of the window.
  virtual void OnHidden();

  tRMTBlank* FBlank = nullptr;
  int32_t FUpdateCount = 0;
  bool visible_ = false;
  ScreenPoint origin_;
  uint32_t window_ = 0;
  Calls calls_;
};

// The form class a blank kind registers: creates the module's form.
class tFormClass {
 public:
  virtual ~tFormClass() = default;
  virtual std::unique_ptr<TfmCustomMTF> Create() const = 0;
};

}  // namespace pt
