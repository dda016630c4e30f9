// TfmCustomMTF: the module's editing form as the boundary code sees it. The
// module keeps one form, created hidden at start; the host may show a saved
// blank read-only in it, hide it, and ask its window handle and position.
#pragma once

#include <cstdint>
#include <memory>

namespace pt {

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class TfmCustomMTF {
 public:
  TfmCustomMTF() = default;
  virtual ~TfmCustomMTF() = default;
  TfmCustomMTF(const TfmCustomMTF&) = delete;
  TfmCustomMTF& operator=(const TfmCustomMTF&) = delete;

  // Shows a blank given as saved state data read-only (none: an empty blank).
  virtual void ShowBlankData(const char* data, int32_t length);
  virtual void Hide() { visible_ = false; }
  bool Visible() const { return visible_; }
  // The screen point where the form's content starts.
  virtual ScreenPoint GetContentOrigin() const { return origin_; }
  // The form's window handle, creating the window when it has none yet.
  virtual uint32_t WindowHandle();

 protected:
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
