// tBlankView: the editing form as a blank sees it. A blank reaches its form only through these
// operations; the form (forms/) implements them, and tests plug in a recording one. The module
// tells the blanks where its single form is through SetModuleViewSource.
#pragma once

#include <cstdint>

namespace pt {

class tRMTBlank;

class tBlankView {
 public:
  // Binds `blank` and shows it, or with none lets go of the bound blank and hides. The blank bound
  // before saves the form's input and is told SetForm(none) first; the new one SetForm(this).
  virtual void SetBlank(tRMTBlank* blank) = 0;
  virtual tRMTBlank* CurrentBlank() const = 0;
  // The blank is being destroyed: forget it without calling it back.
  virtual void ForgetBlank(const tRMTBlank* blank) = 0;
  virtual bool Visible() const = 0;
  // Hides a visible form; hiding lets go of the bound blank.
  virtual void Hide() = 0;

  // What the bound blank asks of its form while it is shown.
  virtual void Refresh() = 0;
  virtual void UpdateSourceSign() = 0;
  virtual void UpdateControlStates() = 0;
  virtual void SaveToBlank() = 0;
  virtual void FocusField(int32_t field) = 0;
  // True while the form fills its controls from the blank.
  virtual bool IsUpdating() const = 0;
  // Refreshes the line that shows the running talk (its duration and money); forms without one
  // ignore it.
  virtual void ShowTalkInfo() = 0;

 protected:
  ~tBlankView() = default;
};

// A point on the screen.
struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The module's form as the boundary code sees it: a blank's view that also shows a blank given as
// saved state, answers where its content lies on the screen and its native window.
class tModuleFormView : public tBlankView {
 public:
  virtual ~tModuleFormView() = default;
  // Shows a blank given as saved state data read-only (none: an empty form); throws when the
  // state does not load.
  virtual void ShowBlankData(const char* data, int32_t length) = 0;
  virtual ScreenPoint GetContentOrigin() const = 0;
  virtual uint32_t WindowHandle() = 0;
};

// The module's form, or nullptr when there is none (before start, after stop, while it is freed).
tBlankView* ModuleView();
// Installs the function that answers the module's form; the module does so when it loads.
using ModuleViewSource = tBlankView* (*)();
void SetModuleViewSource(ModuleViewSource source);

}  // namespace pt
