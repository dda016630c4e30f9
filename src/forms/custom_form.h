// TfmCustomMTF: the module's editing form, a real window. The module keeps one form, created
// hidden at start; it binds one blank at a time (SetBlank), and the blank reaches it only through
// tBlankView. It owns the window shape and header, the page tabs, the history page, the blank
// menu, the keyboard model and the read-only display of a blank the host passes as saved state.
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string_view>

#include "blank/blank_view.h"
#include "pt_module.h"
#include "ui/module_form.h"

class QFrame;
class QLabel;
class QMenu;
class QAction;
class QStackedWidget;
class QTabBar;
class QPlainTextEdit;

namespace pt {

class tBlankClass;
class tBlankHistory;
class tRMTBlank;
class tRMTSession;
class tInternalClass;

// The window message the host may send the form (an X11 ClientMessage on Linux): WParam 0 selects
// the next page, any other value the previous one.
inline constexpr uint32_t kWmNextPage = PT_WM_NEXT_PAGE;

class TfmCustomMTF : public TModuleForm, public tModuleFormView {
  Q_OBJECT

 public:
  // `blankClass`: the module's blank class, of which the view-only blank is made (none: saved
  // states cannot be shown).
  explicit TfmCustomMTF(const tBlankClass* blankClass = nullptr);
  // Lets go of the bound blank without calling it (the form goes first when the module stops).
  ~TfmCustomMTF() override;

  // ---- What the boundary code asks ----
  // Shows a blank given as saved state data read-only (none: an empty form). Throws when the
  // state does not load; the form then stays hidden with no blank.
  void ShowBlankData(const char* data, int32_t length) override;
  virtual void Show();
  void Hide() override;
  bool Visible() const override { return isVisible(); }
  // The screen point of the form's content (the point (3, 3) of MainPanel).
  ScreenPoint GetContentOrigin() const override;
  // The form's native window id.
  uint32_t WindowHandle() override;
  // Handles the window message kWmNextPage; false for others.
  bool WindowMessage(uint32_t message, uintptr_t wParam) override;

  // ---- tBlankView ----
  void SetBlank(tRMTBlank* blank) override;
  tRMTBlank* CurrentBlank() const override { return FBlank; }
  void ForgetBlank(const tRMTBlank* blank) override;
  void Refresh() override;
  void UpdateSourceSign() override;
  void UpdateControlStates() override;
  void SaveToBlank() override;
  void FocusField(int32_t field) override;
  bool IsUpdating() const override { return FUpdateCount > 0; }
  void ShowTalkInfo() override {}

  // The update counter: above 0 while the form fills its controls; never below 0.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { FUpdateCount = FUpdateCount > 0 ? FUpdateCount - 1 : 0; }
  int32_t UpdateCount() const { return FUpdateCount; }
  // Raises the update counter for its lifetime.
  class UpdateScope {
   public:
    explicit UpdateScope(TfmCustomMTF& form) : form_(form) { form_.BeginUpdate(); }
    ~UpdateScope() { form_.EndUpdate(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

   private:
    TfmCustomMTF& form_;
  };

  // ---- The form's own operations ----
  std::shared_ptr<tRMTSession> GetBlankSession();
  tRMTBlank* ViewBlank() const { return FViewBlank.get(); }
  virtual void ArchivateBlank();
  virtual void AnnulateBlank();
  virtual void PostponeBlank();
  virtual void ExecuteBlank();
  virtual void DuplicateBlank();
  // Back to the open queue (miCancel, Esc).
  void CancelBlank();
  // Attaches the operator's current call as party 'A' or 'B'.
  void AttachAs(char party);
  // Pops the blank menu up at the bottom left corner of the header.
  void PopupBlankMenu();
  // Selects page tab `index` and shows its page.
  void SelectPage(int index);
  int CurrentPage() const;

  // Components, by their names.
  QFrame* pnlRShadow = nullptr;
  QFrame* pnlBShadow = nullptr;
  QFrame* MainPanel = nullptr;
  QFrame* pnlHeader = nullptr;
  QLabel* lblSource = nullptr;
  QFrame* Panel2 = nullptr;
  QLabel* lblDate = nullptr;
  QLabel* lblPaymType = nullptr;
  QFrame* Panel6 = nullptr;
  QFrame* Panel7 = nullptr;
  QLabel* Label17 = nullptr;
  QLabel* lblNOrder = nullptr;
  QFrame* pnlHdrFreeSpace = nullptr;
  QTabBar* tbsPages = nullptr;
  QStackedWidget* pcPages = nullptr;
  QWidget* tsMainFields = nullptr;
  QWidget* tsAddFields = nullptr;
  QWidget* tsHistory = nullptr;
  QPlainTextEdit* edHistory = nullptr;
  QMenu* BlankMenu = nullptr;
  QAction* miDuplicate = nullptr;
  QAction* miArchivate = nullptr;
  QAction* miAnnulate = nullptr;
  QAction* miPostpone = nullptr;
  QAction* miCancel = nullptr;
  QAction* N1 = nullptr;
  QAction* miAttachAsA = nullptr;
  QAction* miAttachAsB = nullptr;
  QAction* N2 = nullptr;
  QAction* miExecute = nullptr;

 protected:
  // ---- Virtual operations a descendant overrides ----
  virtual std::shared_ptr<tRMTBlank> CreateViewBlank();
  virtual void DoActivate() {}
  virtual bool IsEditModified(QWidget* control) const;
  virtual void ClearAllEdits();
  virtual void ShowHistory(const tBlankHistory& history);
  virtual void LoadFromBlank();
  virtual void ClearForm() {}
  virtual void RefreshView();
  virtual void UpdateMenu() {}

  // For a descendant named `formName`: the base form is built but not yet translated nor
  // font-adjusted; the descendant calls FinishCreation once its own components are in place, so
  // the form is translated from its own section only and every component is adjusted.
  TfmCustomMTF(const tBlankClass* blankClass, const QString& formName);
  // The last creation steps: translation from the form's section and the font adjustment.
  void FinishCreation();
  // True when the page tabs, pages and header are set for reading only.
  void SetReadOnlyLook(bool readOnly);
  bool KeyDown(QKeyEvent* event) override;
  bool KeyUp(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // Keeps the shown blank alive while the form works with it: a host may free it from inside any
  // question the form asks, and it then goes when the hold does.
  std::shared_ptr<tInternalClass> HoldBlank() const;
  void CallExitHandler(QWidget* control, int reason, QWidget*& next) override;

  tRMTBlank* FBlank = nullptr;
  int32_t FUpdateCount = 0;
  bool FSwitching = false;  // inside SetBlank
  std::shared_ptr<tRMTBlank> FViewBlank;
  const tBlankClass* FBlankClass = nullptr;

 private:
  void BuildComponents();
  void ApplyWindowShape();
  // The key offered to the host; false when the host consumed it. The host may replace it.
  bool OfferKeyToHost(QKeyEvent* event, uint16_t& virtualKey);
  bool RunMenuShortcut(QKeyEvent* event);
  template <class Check, class Perform>
  void BlankCommand(Check check, std::string_view question, Perform perform);

  bool menuEnabled_ = true;
  bool resending_ = false;
};

// The form class a blank kind registers: creates the module's form.
class tFormClass {
 public:
  virtual ~tFormClass() = default;
  virtual std::unique_ptr<TfmCustomMTF> Create(const tBlankClass* blankClass) const = 0;
};

}  // namespace pt
