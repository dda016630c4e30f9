// TfmIncomingMTF: the editing form of the incoming order blank, and the form class the incoming
// blank registers. It adds the order's fields to the base form: the category, the calling point,
// the called party, the ordered date, time and duration, the service notes and services, the talk
// line and free notes; moves them between the controls and the blank; enables them by the order's
// state; and completes what the operator types from the exchange's directory when a field is left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/custom_form.h"
#include "support/cp1251.h"

class QGroupBox;
class QPlainTextEdit;

namespace pt {

class tIncomingMTF;
class TEdit;
class TMaskEdit;
class TListBox;

// The category names by the blank's category index: interface text 14 read as a comma list, so a
// language file translates them too.
std::vector<std::string> CategoryNames();

// The masks of the ordered date, time and duration.
inline constexpr std::string_view kOrderDateMask = "!99/99/9999;1; ";
inline constexpr std::string_view kOrderTimeMask = "!90:00;1; ";
inline constexpr std::string_view kZakDurMask = PT_W1251("!999м.99с.;1; ");

class TfmIncomingMTF : public TfmCustomMTF {
  Q_OBJECT

 public:
  explicit TfmIncomingMTF(const tBlankClass* blankClass = nullptr);
  ~TfmIncomingMTF() override;

  // ---- tBlankView ----
  void SaveToBlank() override;
  void UpdateControlStates() override;
  // Field 2 is the phones edit; other fields do nothing.
  void FocusField(int32_t field) override;
  void ShowTalkInfo() override;

  // The bound blank as an incoming blank, or nullptr.
  tIncomingMTF* IncomingBlank() const;

  // ---- Field entry: exit handlers (control left, reason, the control to keep the focus) ----
  void edSourceCodeExit(QWidget* sender, int reason, QWidget*& next);
  void edSourcePlaceExit(QWidget* sender, int reason, QWidget*& next);
  void edCategTypeExit(QWidget* sender, int reason, QWidget*& next);
  void meOrderDateExit(QWidget* sender, int reason, QWidget*& next);
  void meZakDurExit(QWidget* sender, int reason, QWidget*& next);
  void edSourceOperExit(QWidget* sender, int reason, QWidget*& next);
  void edSourceNOrderExit(QWidget* sender, int reason, QWidget*& next);
  void edDestPhonesExit(QWidget* sender, int reason, QWidget*& next);
  void edDestNameExit(QWidget* sender, int reason, QWidget*& next);
  // Key handlers; true when the key was taken.
  bool edCategTypeKeyDown(QKeyEvent* event);
  bool lbxSLNotesKeyDown(QKeyEvent* event);
  bool lbxServicesKeyDown(QKeyEvent* event);
  // Prints the bound blank with its template (saving the form's input first).
  void miPrintClick();

  // Components, by their names.
  QLabel* Label11 = nullptr;
  TEdit* edCategType = nullptr;
  QFrame* pnlCallingParty = nullptr;
  QLabel* lblCallingPartyTitle = nullptr;
  QLabel* lblSourcePlace = nullptr;
  QLabel* lblSourceOper = nullptr;
  QLabel* lblSourceNOrder = nullptr;
  TEdit* edSourceCode = nullptr;
  TEdit* edSourcePlace = nullptr;
  TEdit* edSourceOper = nullptr;
  TEdit* edSourceNOrder = nullptr;
  QFrame* pnlCalledParty = nullptr;
  QLabel* lblCalledPartyTitle = nullptr;
  QLabel* lblDestPhones = nullptr;
  QLabel* lblDestName = nullptr;
  TEdit* edDestPhones = nullptr;
  TEdit* edDestName = nullptr;
  QFrame* pnlServices = nullptr;
  QLabel* lblServicesLine = nullptr;
  QLabel* lblOrderDate = nullptr;
  QLabel* lblOrderTime = nullptr;
  QLabel* lblZakDur = nullptr;
  TMaskEdit* meOrderDate = nullptr;
  TMaskEdit* meOrderTime = nullptr;
  TMaskEdit* meZakDur = nullptr;
  QGroupBox* gbSLNotes = nullptr;
  QGroupBox* gbServices = nullptr;
  TListBox* lbxSLNotes = nullptr;
  TListBox* lbxServices = nullptr;
  QFrame* pnlPayment = nullptr;
  QLabel* lblPaymentLine = nullptr;
  QLabel* lblTalkInfo = nullptr;
  QLabel* lblTalkDate = nullptr;
  QFrame* pnlAddFields = nullptr;
  QFrame* pnlText = nullptr;
  QGroupBox* gbNotes = nullptr;
  QPlainTextEdit* mmNotes = nullptr;
  QAction* N3 = nullptr;
  QAction* miPrint = nullptr;

  // The length of the fixed part of the phone list (the numbers the phones edit held when it was
  // entered).
  int32_t FPhoneFixedLength = 0;

 protected:
  void ClearForm() override;
  void LoadFromBlank() override;
  bool KeyDown(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildFields();
  // The Space / Alt+Down / Backspace handling shared by the two lists.
  bool ServiceListKeyDown(TListBox* list, bool notes, QKeyEvent* event);
  // Writes the list's items as the blank's notes or services and refreshes the form.
  void StoreServiceList(TListBox* list, bool notes);
  // True while `blank` is still the bound blank (a host request may take it away).
  bool StillBound(const tIncomingMTF* blank) const;
  void ClearModifiedFlags();
  // The ordered date and time the date and time edits hold; today's date or the current time of
  // day for a text that does not read.
  // The ordered time the date and time fields give; false when either text is not a date or a
  // time of day (30.02, 25:70).
  bool ReadOrderedTime(double& moment) const;

  // The duration text as the last load wrote it: an unchanged text keeps the blank's value (the
  // field has three places for the minutes).
  QString loadedZakDur_;
};

class tIncomingFormClass : public tFormClass {
 public:
  std::unique_ptr<TfmCustomMTF> Create(const tBlankClass* blankClass) const override {
    return std::make_unique<TfmIncomingMTF>(blankClass);
  }
};

const tIncomingFormClass& IncomingFormClass();

}  // namespace pt
