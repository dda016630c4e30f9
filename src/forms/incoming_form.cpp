/*
 * Lays out the form for an incoming order and moves values between its controls and the bound
 * blank. The constructor builds and scales the controls, ties the fields to their exit handlers
 * and shows an empty order before the base class finishes creation. LoadFromBlank fills the
 * controls and clears their modified flags, by which the exit handlers later tell typed text;
 * SaveToBlank writes back what the controls show, whether typed or not. The blank can be unbound
 * during a call, so the longer methods hold it with HoldBlank and ask StillBound before they go
 * on. UpdateControlStates opens and closes fields by the state of the talk, the connection and the
 * charge.
 */
#include "forms/incoming_form.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "incoming/incoming_mtf.h"
#include "registry/dial_address.h"
#include "registry/rmt_call.h"
#include "registry/rmt_conn.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/cp1251.h"
#include "support/date_format.h"
#include "support/date_time.h"
#include "support/duration.h"
#include "support/format.h"
#include "support/short_date.h"
#include "support/ui_texts.h"
#include "ui/edit_helpers.h"
#include "ui/edits.h"
#include "ui/qt_text.h"
#include "ui/screen.h"

namespace pt {

namespace {

// Design sizes of the incoming form.
constexpr int kClientWidth = 444;
// The sizes here are for a screen 1024 pixels wide; BuildFields reduces them on a narrower one.
constexpr int kClientHeight = 369;
constexpr int kHeaderHeight = 42;
constexpr int kPagesHeight = 285;
constexpr int kFreeSpaceWidth = 180;
constexpr int kCategoryIndex = 14;  // the interface text with the category names
constexpr int kTalkCaptionIndex = 7;
constexpr int kTalkFormatIndex = 8;
const QColor kTitleColour(0x80, 0x80, 0x80);

// The size is in pixels, not points, so the text keeps its height in the fixed field rectangles
// whatever the screen's DPI.
QFont PixelFont(const QFont& base, int pixels, bool bold) {
  QFont font = base;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Hands the widget back with its own type, so that creating, naming and assigning it fit in one
// expression.
template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QFrame* Panel(QWidget* parent, const char* name) {
  return Named(new QFrame(parent), name);
}

// An ampersand in `text` marks the accelerator that leads to `buddy`; QLabel reads it so only when
// a buddy is set, and otherwise shows it as a plain character.
QLabel* Caption(QWidget* parent, const char* name, std::string_view text, QRect geometry,
                QWidget* buddy = nullptr) {
  auto* label = Named(new QLabel(FromCp1251(text), parent), name);
  label->setGeometry(geometry);
  if (buddy != nullptr) label->setBuddy(buddy);
  return label;
}

// A grey bold title or separator line across a panel.
QLabel* TitleLine(QWidget* parent, const char* name, std::string_view text, int width) {
  // Two units stay free on each side: a page width of 426 gives a label 422 wide.
  auto* label = Caption(parent, name, text, QRect(2, 0, width - 4, 14));
  label->setFont(PixelFont(parent->font(), 11, true));
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, kTitleColour);
  label->setPalette(p);
  // Plain text and no wrapping keep the row of dashes on one line; what does not fit is cut at the
  // label's edge.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  return label;
}

// `geometry` is in design units relative to the panel. The edit has no frame of its own; the
// constructor underlines it instead.
template <class Edit>
Edit* FieldEdit(QWidget* parent, const char* name, QRect geometry) {
  auto* edit = Named(new Edit(parent), name);
  edit->setFrame(false);
  edit->setFont(PixelFont(parent->font(), 16, true));
  edit->setGeometry(geometry);
  return edit;
}

// Sets the colour for the active, inactive and disabled groups alike, so it does not change when
// the widget is disabled.
void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette p = widget->palette();
  p.setColor(QPalette::Text, colour);
  widget->setPalette(p);
}

}  // namespace

// A name's position in this list is the category number kept in the blank, so a translated text
// must keep the order and the number of names. The text is split anew on each call.
std::vector<std::string> CategoryNames() {
  return SplitCommaList(UiText(kCategoryIndex));
}

// Uses the base constructor that leaves creation unfinished, so FinishCreation has to be called
// here, after the last component is made. BuildFields goes first because everything after it uses
// the controls.
TfmIncomingMTF::TfmIncomingMTF(const tBlankClass* blankClass)
    : TfmCustomMTF(blankClass, QStringLiteral("fmIncomingMTF")) {
  BuildFields();
  // Position: two fifths across the screen, centred vertically.
  move((2 * ScreenWidth()) / 5 - width() / 2, (ScreenHeight() - height()) / 2);
  // Underlines of the borderless edits.
  for (QWidget* edit : std::initializer_list<QWidget*>{
           edCategType, edSourceCode, edSourcePlace, edSourceOper, edSourceNOrder, edDestPhones,
           edDestName, meOrderDate, meOrderTime, meZakDur}) {
    AddEditUnderline(edit);
  }
  // The exit handlers, in this order.
  auto handler = [this](void (TfmIncomingMTF::*member)(QWidget*, int, QWidget*&)) {
    // The inner function copies `this` and the member pointer, so it stays valid after `handler`
    // itself has gone out of scope with the constructor.
    return [this, member](QWidget* sender, int reason, QWidget*& next) {
      (this->*member)(sender, reason, next);
    };
  };
  RegisterExitHandler(edSourceCode, handler(&TfmIncomingMTF::edSourceCodeExit));
  RegisterExitHandler(edSourcePlace, handler(&TfmIncomingMTF::edSourcePlaceExit));
  RegisterExitHandler(edCategType, handler(&TfmIncomingMTF::edCategTypeExit));
  RegisterExitHandler(meOrderDate, handler(&TfmIncomingMTF::meOrderDateExit));
  // Date and time share one handler because the two texts make a single moment; the handler learns
  // from its sender which of them was left.
  RegisterExitHandler(meOrderTime, handler(&TfmIncomingMTF::meOrderDateExit));
  RegisterExitHandler(meZakDur, handler(&TfmIncomingMTF::meZakDurExit));
  RegisterExitHandler(edSourceOper, handler(&TfmIncomingMTF::edSourceOperExit));
  RegisterExitHandler(edSourceNOrder, handler(&TfmIncomingMTF::edSourceNOrderExit));
  RegisterExitHandler(edDestPhones, handler(&TfmIncomingMTF::edDestPhonesExit));
  RegisterExitHandler(edDestName, handler(&TfmIncomingMTF::edDestNameExit));
  // No blank is bound yet, so this shows an empty order at the current time, and
  // UpdateControlStates stops before its rules for the fields.
  ClearForm();
  // Translated from this form's section and font-adjusted once, over every component.
  FinishCreation();
}

TfmIncomingMTF::~TfmIncomingMTF() = default;

// Works in two scales: the window and the base form's panels get their sizes through s() at once,
// while the page panels are filled in design units and scaled together near the end. A control
// added to one of those panels therefore takes plain design numbers and must be created before
// that step.
void TfmIncomingMTF::BuildFields() {
  // The base form was scaled to the screen already: what is added here is scaled the same way.
  const int screen = ScreenWidth();
  // A screen of 1024 or more keeps the design sizes, nothing is enlarged; a width of 0 counts as
  // unknown and changes nothing either.
  const bool scaled = screen > 0 && screen < 1024;
  // Multiplies before dividing, since the arithmetic is in integers: on a screen 800 wide, 444
  // becomes 444 * 800 / 1024 = 346, whereas 800 / 1024 taken first would give 0.
  auto s = [&](int v) { return scaled ? v * screen / 1024 : v; };

  setFixedSize(s(kClientWidth), s(kClientHeight));
  pnlHeader->setFixedHeight(s(kHeaderHeight));
  pcPages->setFixedHeight(s(kPagesHeight));
  pnlHdrFreeSpace->setFixedWidth(s(kFreeSpaceWidth));
  // 444 - 8 - 10 = 426, left unscaled because the panels that use it are scaled later.
  const int pageWidth = kClientWidth - 8 - 2 * 5;

  // The header's free space: the category.
  pnlHdrFreeSpace->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlHdrFreeSpace->setLineWidth(1);
  edCategType = FieldEdit<TEdit>(pnlHdrFreeSpace, "edCategType", QRect(46, 12, 126, 18));
  // The text cannot be typed: Space opens the chooser in edCategTypeKeyDown, so the field holds a
  // name from CategoryNames. With click focus only, it also stays out of the Tab order.
  edCategType->setReadOnly(true);
  edCategType->setFocusPolicy(Qt::ClickFocus);
  edCategType->OnKeyDown = [this](QKeyEvent* e) { return edCategTypeKeyDown(e); };
  Label11 =
      Caption(pnlHdrFreeSpace, "Label11", PT_W1251("&Катег."), QRect(4, 14, 40, 14), edCategType);

  auto* page = new QVBoxLayout(tsMainFields);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  // The calling point.
  pnlCallingParty = Panel(tsMainFields, "pnlCallingParty");
  pnlCallingParty->setFixedHeight(70);
  lblCallingPartyTitle =
      TitleLine(pnlCallingParty, "lblCallingPartyTitle",
                PT_W1251("--Вызывающий пункт---------------------------------------------------"
                         "------------------"),
                pageWidth);
  edSourceCode = FieldEdit<TEdit>(pnlCallingParty, "edSourceCode", QRect(86, 18, 56, 18));
  edSourcePlace = FieldEdit<TEdit>(pnlCallingParty, "edSourcePlace", QRect(146, 18, 274, 18));
  // No field of its own: its own buddy, so that its accelerator is shown and takes nobody.
  lblSourcePlace =
      Caption(pnlCallingParty, "lblSourcePlace", PT_W1251("&1.Нас.пункт"), QRect(4, 20, 80, 14));
  lblSourcePlace->setBuddy(lblSourcePlace);
  edSourceOper = FieldEdit<TEdit>(pnlCallingParty, "edSourceOper", QRect(86, 44, 130, 18));
  edSourceNOrder = FieldEdit<TEdit>(pnlCallingParty, "edSourceNOrder", QRect(290, 44, 130, 18));
  lblSourceOper = Caption(pnlCallingParty, "lblSourceOper", PT_W1251("О&ператор"),
                          QRect(4, 46, 80, 14), edSourceOper);
  lblSourceNOrder = Caption(pnlCallingParty, "lblSourceNOrder", PT_W1251("&Заказ №"),
                            QRect(226, 46, 62, 14), edSourceNOrder);
  page->addWidget(pnlCallingParty);

  // The called party.
  pnlCalledParty = Panel(tsMainFields, "pnlCalledParty");
  pnlCalledParty->setMinimumHeight(69);
  lblCalledPartyTitle =
      TitleLine(pnlCalledParty, "lblCalledPartyTitle",
                PT_W1251("--Вызываемая сторона-------------------------------------------------"
                         "--------------------"),
                pageWidth);
  edDestPhones = FieldEdit<TEdit>(pnlCalledParty, "edDestPhones", QRect(86, 18, 334, 18));
  edDestName = FieldEdit<TEdit>(pnlCalledParty, "edDestName", QRect(86, 44, 334, 18));
  edDestName->resize(edDestPhones->width(), edDestName->height());
  lblDestPhones = Caption(pnlCalledParty, "lblDestPhones", PT_W1251("&4.Телефон"),
                          QRect(4, 20, 80, 14), edDestPhones);
  lblDestName =
      Caption(pnlCalledParty, "lblDestName", PT_W1251("Фамилия"), QRect(4, 46, 80, 14), edDestName);
  // The counterpart of PhoneListExit in edDestPhonesExit. FPhoneFixedLength is read through `this`
  // on each event, so a later change of it takes effect without setting the handlers again.
  edDestPhones->OnEnter = [this] { PhoneListEnter(edDestPhones, FPhoneFixedLength); };
  edDestPhones->OnKeyDown = [this](QKeyEvent* e) {
    return PhoneListKeyEvent(edDestPhones, FPhoneFixedLength, e);
  };
  // The one panel on this page without a fixed height: it takes what the other three (70 + 89 + 45
  // = 204 design units) leave, but no less than its minimum.
  page->addWidget(pnlCalledParty, 1);

  // Date, time, duration, notes and services.
  pnlServices = Panel(tsMainFields, "pnlServices");
  pnlServices->setFixedHeight(89);
  lblServicesLine = TitleLine(
      pnlServices, "lblServicesLine",
      "-------------------------------------------------------------------------------------------",
      pageWidth);
  meOrderDate = FieldEdit<TMaskEdit>(pnlServices, "meOrderDate", QRect(62, 14, 96, 18));
  meOrderTime = FieldEdit<TMaskEdit>(pnlServices, "meOrderTime", QRect(62, 38, 96, 18));
  meZakDur = FieldEdit<TMaskEdit>(pnlServices, "meZakDur", QRect(62, 62, 96, 18));
  meOrderDate->SetEditMask(kOrderDateMask);
  meOrderDate->SetUpperCase(true);
  meOrderTime->SetEditMask(kOrderTimeMask);
  meZakDur->SetEditMask(kZakDurMask);
  for (TMaskEdit* edit : {meOrderDate, meOrderTime, meZakDur}) {
    // The white base is set for every colour group, so disabling a field in UpdateControlStates
    // does not by itself change its background.
    edit->setAutoFillBackground(true);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, Qt::white);
    edit->setPalette(p);
  }
  // With the whole text selected, typing replaces the old duration; KeyDown removes the selection
  // again when Tab leaves the field.
  meZakDur->OnEnter = [this] { meZakDur->selectAll(); };
  lblOrderDate =
      Caption(pnlServices, "lblOrderDate", PT_W1251("&7.Дата"), QRect(4, 16, 56, 14), meOrderDate);
  lblOrderTime =
      Caption(pnlServices, "lblOrderTime", PT_W1251("&8.Время"), QRect(4, 40, 56, 14), meOrderTime);
  lblZakDur =
      Caption(pnlServices, "lblZakDur", PT_W1251("&9.Длит."), QRect(4, 64, 56, 14), meZakDur);
  // Takes the member pointers by reference and fills them in, so the members are null until it has
  // run; pnlServices must exist by then. Each group is 128 wide: the first, at 164, ends at 292,
  // and the second starts at 294.
  auto serviceList = [this](QGroupBox*& group, TListBox*& list, const char* groupName,
                            const char* listName, std::string_view title, int x) {
    group = Named(new QGroupBox(FromCp1251(title), pnlServices), groupName);
    group->setGeometry(x, 12, 128, 76);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 4);
    list = Named(new TListBox(group), listName);
    list->setFrameShape(QFrame::NoFrame);
    // Lets Qt measure one item for all, which holds because the style sheet gives each item the
    // same height.
    list->setUniformItemSizes(true);
    list->setStyleSheet(QStringLiteral("QListWidget::item { height: 16px; }"));
    layout->addWidget(list);
  };
  serviceList(gbSLNotes, lbxSLNotes, "gbSLNotes", "lbxSLNotes", PT_W1251("&Отметки"), 164);
  serviceList(gbServices, lbxServices, "gbServices", "lbxServices", PT_W1251("&Услуги"), 294);
  for (TListBox* list : {lbxSLNotes, lbxServices}) {
    // Making a row current also selects it, so Backspace in ServiceListKeyDown, which wants a
    // selected current item, works as soon as the list is entered.
    list->OnEnter = [list] {
      if (list->count() > 0) list->setCurrentRow(0);
    };
    // Both calls are needed: clearing the selection alone leaves the current row where it was.
    list->OnExit = [list] {
      list->clearSelection();
      list->setCurrentRow(-1);
    };
  }
  lbxSLNotes->OnKeyDown = [this](QKeyEvent* e) { return lbxSLNotesKeyDown(e); };
  lbxServices->OnKeyDown = [this](QKeyEvent* e) { return lbxServicesKeyDown(e); };
  page->addWidget(pnlServices);

  // The talk line.
  pnlPayment = Panel(tsMainFields, "pnlPayment");
  pnlPayment->setFixedHeight(45);
  // The talk line only shows values; ShowTalkInfo fills it.
  pnlPayment->setEnabled(false);
  lblPaymentLine = TitleLine(
      pnlPayment, "lblPaymentLine",
      "-------------------------------------------------------------------------------------------",
      pageWidth);
  lblTalkInfo = Caption(pnlPayment, "lblTalkInfo", {}, QRect(4, 12, pageWidth / 2 - 8, 14));
  lblTalkDate = Caption(pnlPayment, "lblTalkDate", {}, QRect(4, 28, pageWidth / 2 - 8, 14));
  lblTalkInfo->setFont(PixelFont(pnlPayment->font(), 13, true));
  lblTalkDate->setFont(PixelFont(pnlPayment->font(), 13, true));
  lblTalkDate->setAlignment(Qt::AlignCenter);
  page->addWidget(pnlPayment);

  // The additional page: free notes.
  auto* add = new QVBoxLayout(tsAddFields);
  add->setContentsMargins(0, 0, 0, 0);
  add->setSpacing(0);
  pnlAddFields = Panel(tsAddFields, "pnlAddFields");
  pnlAddFields->setFixedHeight(52);
  pnlText = Panel(tsAddFields, "pnlText");
  auto* text = new QVBoxLayout(pnlText);
  text->setContentsMargins(4, 0, 4, 4);
  gbNotes = Named(new QGroupBox(FromCp1251(PT_W1251("&Заметки")), pnlText), "gbNotes");
  auto* notes = new QVBoxLayout(gbNotes);
  notes->setContentsMargins(4, 2, 4, 4);
  mmNotes = Named(new QPlainTextEdit(gbNotes), "mmNotes");
  mmNotes->setFont(PixelFont(mmNotes->font(), 16, false));
  // Tab moves on to the next control instead of putting a tab character into the notes.
  mmNotes->setTabChangesFocus(true);
  notes->addWidget(mmNotes);
  text->addWidget(gbNotes);
  add->addWidget(pnlAddFields);
  add->addWidget(pnlText, 1);

  // The panels take their parent's colour and lose their borders.
  for (QFrame* panel :
       {pnlCallingParty, pnlCalledParty, pnlServices, pnlPayment, pnlAddFields, pnlText}) {
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(false);
  }
  for (TEdit* edit :
       {edSourceCode, edSourcePlace, edSourceOper, edSourceNOrder, edDestPhones, edDestName}) {
    edit->SetUpperCase(true);
  }
  // The category is shown with the letters its name has in CategoryNames, unlike the typed fields
  // above.
  edCategType->SetUpperCase(false);
  // Uses the same ratio as s(), and comes once the panels hold all their controls, whose positions
  // are still in design units here.
  if (scaled) {
    for (QWidget* w : std::initializer_list<QWidget*>{pnlCallingParty, pnlCalledParty, pnlServices,
                                                      pnlPayment, pnlAddFields, pnlText}) {
      ScaleWindow(w, screen, 1024);
    }
  }

  // The menu: a separator and "Печать".
  N3 = BlankMenu->addSeparator();
  N3->setObjectName(QStringLiteral("N3"));
  miPrint = BlankMenu->addAction(FromCp1251(PT_W1251("Печать")));
  miPrint->setObjectName(QStringLiteral("miPrint"));
  connect(miPrint, &QAction::triggered, this, [this] { miPrintClick(); });

  // The tab order: the calling point, the called party, date, time, duration, the lists.
  setTabOrder(edSourceCode, edSourcePlace);
  // Each call puts its second widget right after its first, so the chain is built from front to
  // back. A field inserted in the middle needs the pair around it split into two calls.
  setTabOrder(edSourcePlace, edSourceOper);
  setTabOrder(edSourceOper, edSourceNOrder);
  setTabOrder(edSourceNOrder, edDestPhones);
  setTabOrder(edDestPhones, edDestName);
  setTabOrder(edDestName, meOrderDate);
  setTabOrder(meOrderDate, meOrderTime);
  setTabOrder(meOrderTime, meZakDur);
  setTabOrder(meZakDur, lbxSLNotes);
  setTabOrder(lbxSLNotes, lbxServices);
}

// Null when nothing is bound and also when the bound blank is of another kind, so callers need one
// check for both. The form does not own the result.
tIncomingMTF* TfmIncomingMTF::IncomingBlank() const {
  return dynamic_cast<tIncomingMTF*>(FBlank);
}

// Compares addresses and calls nothing on the blank, so it can be asked after a call during which
// the blank was let go. A null `blank` answers false, even when the form has none bound.
bool TfmIncomingMTF::StillBound(const tIncomingMTF* blank) const {
  return blank != nullptr && FBlank == blank;
}

// Searches the whole tree of children, so edits on every page and panel are covered; the notes
// memo is not a QLineEdit and is left alone. Without this, text the form wrote itself could pass
// for typed text in the exit handlers.
void TfmIncomingMTF::ClearModifiedFlags() {
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setModified(false);
}

void TfmIncomingMTF::showEvent(QShowEvent* event) {
  TfmCustomMTF::showEvent(event);
  // A spontaneous event comes from the window system, as when a minimized window is restored; the
  // form was not newly shown, so the phone list is not entered again.
  if (event->spontaneous()) return;
  // Runs the entry step for a phone field that is already the active control when the form
  // appears.
  if (ActiveControl() == edDestPhones) PhoneListEnter(edDestPhones, FPhoneFixedLength);
}

bool TfmIncomingMTF::KeyDown(QKeyEvent* event) {
  // The base form goes first; a key it has handled gets no further treatment here.
  if (TfmCustomMTF::KeyDown(event)) return true;
  // Leaving the duration by Tab leaves its caret at the start, nothing selected (after its exit
  // handler, whose refresh writes the text anew).
  if (event->key() == Qt::Key_Tab && QApplication::focusWidget() == meZakDur) {
    const bool moved = DialogKey(false, (event->modifiers() & Qt::ShiftModifier) != 0);
    meZakDur->deselect();
    meZakDur->setCursorPosition(0);
    // When no control could be reached, the key is reported as not handled.
    return moved;
  }
  return false;
}

// The state shown with no incoming blank bound. It touches only the controls, never a blank.
void TfmIncomingMTF::ClearForm() {
  for (TEdit* edit : {edCategType, edSourceCode, edSourcePlace, edSourceOper, edSourceNOrder,
                      edDestPhones, edDestName}) {
    edit->clear();
  }
  // Read once for both fields: with two readings around midnight, the date could be of the old day
  // and the time 00:00 of the new one.
  const double now = Now();
  meOrderDate->SetMaskText(FromCp1251(ShortDateText(now)));
  meOrderTime->SetMaskText(FromCp1251(ShortTimeText(now)));
  meZakDur->SetMaskText(FromCp1251(DurationText(-1)));
  // An empty remembered text makes SaveToBlank read the duration field whatever it shows, as no
  // loaded value stands behind it.
  loadedZakDur_.clear();
  lbxSLNotes->clear();
  lbxServices->clear();
  lblTalkInfo->clear();
  lblTalkDate->clear();
  mmNotes->clear();
  ClearModifiedFlags();
  UpdateControlStates();
}

// The hold keeps the object alive but not bound, so StillBound is asked after the base class has
// done its part; if the form has moved on by then, the old blank's values are not written into it.
void TfmIncomingMTF::LoadFromBlank() {
  const std::shared_ptr<tInternalClass> hold = HoldBlank();
  tIncomingMTF* blank = IncomingBlank();
  if (blank == nullptr) {
    ClearForm();
    return;
  }
  TfmCustomMTF::LoadFromBlank();
  if (!StillBound(blank)) return;
  lblNOrder->setText(QString::number(blank->GetOrderNumber()));
  edCategType->clear();
  const std::vector<std::string> names = CategoryNames();
  const int32_t category = blank->GetCategType();
  // A number without a name in the list leaves the field empty.
  if (category >= 0 && static_cast<size_t>(category) < names.size()) {
    edCategType->setText(FromCp1251(names[static_cast<size_t>(category)]));
  }
  edSourceCode->setText(FromCp1251(blank->GetSourceCode()));
  edSourcePlace->setText(FromCp1251(blank->GetSourcePlace()));
  edSourceOper->setText(FromCp1251(blank->GetSourceOper()));
  edSourceNOrder->setText(FromCp1251(blank->GetSourceNOrder()));
  edDestPhones->setText(FromCp1251(Trim(blank->GetDestPhones())));
  edDestName->setText(FromCp1251(blank->GetDestName()));
  const double procTime = blank->GetProcTime();
  meOrderDate->SetMaskText(FromCp1251(ShortDateText(procTime)));
  meOrderTime->SetMaskText(FromCp1251(ShortTimeText(procTime)));
  // Anything below -1 is shown like -1, the value ClearForm uses for an empty order.
  meZakDur->SetMaskText(FromCp1251(DurationText(std::max(blank->GetZakDur(), -1))));
  // Read back from the control, not taken from DurationText, because SaveToBlank compares it with
  // the control's text, and the mask may have altered or cut what was set.
  loadedZakDur_ = meZakDur->MaskText();
  // Keeps the operator's row where it can: row 4 in a list that now has 3 items becomes row 2, and
  // no row (-1) becomes row 0. An empty list is skipped, since its upper bound of -1 would lie
  // below the lower one, which std::clamp does not allow.
  auto reload = [](TListBox* list, const std::string& items) {
    const int old = list->currentRow();
    list->SetCommaText(items);
    if (list->count() > 0) list->setCurrentRow(std::clamp(old, 0, list->count() - 1));
  };
  reload(lbxSLNotes, blank->GetServNotes());
  reload(lbxServices, blank->GetServices());
  // The blank ends every line of its notes with a line break; the memo shows the lines, so the
  // break after the last one is not a line of its own (the notes read back as they were saved).
  QString notes = FromCp1251(blank->FNotes);
  notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Removes one break only, so an empty last line survives: "a\n\n" becomes "a\n", and "a\nb\n"
  // becomes "a\nb".
  if (notes.endsWith(QLatin1Char('\n'))) notes.chop(1);
  mmNotes->setPlainText(notes);
  ShowTalkInfo();
  ClearModifiedFlags();
}

// Clears both labels when the duration is below 1, so a talk shown for an earlier blank does not
// remain. A duration of 125 is split into 125 / 60 = 2 and 125 % 60 = 5, shown as "2:05".
void TfmIncomingMTF::ShowTalkInfo() {
  tIncomingMTF* blank = IncomingBlank();
  if (blank == nullptr) return;
  const int32_t duration = blank->GetTalkDuration();
  if (duration < 1) {
    lblTalkInfo->clear();
    lblTalkDate->clear();
    return;
  }
  // "  Разговор " and "%4d:%2.2dс.": interface texts 7 and 8, so a language file translates it.
  lblTalkInfo->setText(FromCp1251(Format(UiText(kTalkCaptionIndex) + UiText(kTalkFormatIndex),
                                         {duration / 60, duration % 60})));
  // In this format MM is the month and NN the minutes.
  lblTalkDate->setText(FromCp1251(FormatDateTime("DD.MM.YYYY HH:NN", blank->GetTalkTime())));
}

// Stores the controls as they stand without looking at the modified flags, and mostly straight
// into the blank's fields, where the exit handlers use its setters. The blank is looked up after
// the base class has saved, so one unbound meanwhile is not written to.
void TfmIncomingMTF::SaveToBlank() {
  const std::shared_ptr<tInternalClass> hold = HoldBlank();
  TfmCustomMTF::SaveToBlank();
  tIncomingMTF* blank = IncomingBlank();
  if (blank == nullptr) return;
  const int category = FindInCommaList(CategoryNames(), ToCp1251(edCategType->text()));
  // A text that is no known name, such as an empty field, keeps the category the blank has.
  if (category >= 0) blank->FCategType = category;
  blank->FSourceCode = ToCp1251(edSourceCode->text());
  blank->FSourcePlace = ToCp1251(edSourcePlace->text());
  blank->FSourceOper = ToCp1251(edSourceOper->text());
  blank->FSourceNOrder = ToCp1251(edSourceNOrder->text());
  blank->FDestPhones = Trim(ToCp1251(edDestPhones->text()));
  blank->FDestName = ToCp1251(edDestName->text());
  // The duration: a text as loaded keeps the blank's value (one too long for the field's three
  // minute places would otherwise read back shorter).
  const QString durationText = meZakDur->MaskText();
  // The field is read when its text differs from the loaded one or when nothing was loaded.
  if (durationText != loadedZakDur_ || loadedZakDur_.isEmpty()) {
    const int32_t d = ParseDuration(ToCp1251(durationText));
    const int32_t talk = blank->GetTalkDuration();
    // An ordered duration shorter than the talk already held is not stored: with a talk of 300,
    // 240 is dropped and 360 is taken. With no talk any result is stored, a negative one included,
    // while meZakDurExit passes on only values from 0 up.
    if (talk == 0 || d >= talk) blank->FZakDur = d;
  }
  // An impossible date or time leaves the ordered time as it was (the operator was told when
  // the field was left).
  if (double moment = 0; ReadOrderedTime(moment)) blank->FProcTime = moment;
  blank->SetServNotes(lbxSLNotes->CommaText());
  blank->SetServices(lbxServices->CommaText());
  QString notes = mmNotes->toPlainText();
  // Reverses the conversion in LoadFromBlank: "a\nb" goes back as "a\r\nb", with no break added at
  // the end.
  notes.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  blank->FNotes = ToCp1251(notes);
}

// Needs both fields to be readable, whichever was left or changed. `moment` is written only on
// success, so on false the caller's value stands.
bool TfmIncomingMTF::ReadOrderedTime(double& moment) const {
  double date = 0;
  double time = 0;
  if (!ParseShortDate(ToCp1251(meOrderDate->MaskText()), date) ||
      !ParseShortTime(ToCp1251(meOrderTime->MaskText()), time)) {
    return false;
  }
  moment = CombineDateAndTime(date, time);
  return true;
}

// Works in two steps: it first asks the blank for all it needs, then checks that the blank is
// still bound, and only then sets the controls, so they do not take on the state of a blank the
// form no longer shows.
void TfmIncomingMTF::UpdateControlStates() {
  const std::shared_ptr<tInternalClass> hold = HoldBlank();
  TfmCustomMTF::UpdateControlStates();
  tIncomingMTF* blank = IncomingBlank();
  if (blank == nullptr) return;
  const bool canPrint = blank->GetCurOper() >= 0;
  if (!StillBound(blank)) return;
  miPrint->setEnabled(canPrint);
  miPrint->setVisible(canPrint);
  const int32_t status = blank->GetStatus();
  // Such blanks keep the field states the base class has set; the print item was settled above and
  // so follows the same rule for them too.
  if (blank == FViewBlank.get() || blank->FViewOnly || status == kStatusArchived ||
      status == kStatusAnnulled) {
    return;
  }
  const bool noTalk = blank->GetTalkDuration() == 0;
  const ConnRef connection = blank->GetConnection();
  const bool noConnection = connection == nullptr;
  // Stays true when there is no call 'B', so a missing call does not lock the phones.
  bool bFree = true;
  if (const CallRef b = blank->GetCall('B')) {
    // A dial address the host does not give counts as not free.
    const std::optional<tDialAddress> address = b->GetDialAddress();
    bFree = address.has_value() && address->Flag45() != 0;
  }
  const bool noMoney = blank->GetChargedSum() == 0;
  if (!StillBound(blank)) return;
  edCategType->setEnabled(noConnection);
  for (TEdit* edit : {edSourceCode, edSourcePlace, edSourceOper, edSourceNOrder}) {
    edit->setEnabled(noTalk && noConnection);
  }
  const bool phonesEditable = noTalk && bFree && noMoney;
  // Read-only and not disabled, so that the number can still be selected and copied; the grey text
  // shows that it is locked.
  edDestPhones->setReadOnly(!phonesEditable);
  SetTextColour(edDestPhones, phonesEditable ? Qt::black : Qt::gray);
  edDestName->setEnabled(true);
  meOrderDate->setEnabled(noConnection);
  meOrderTime->setEnabled(noConnection);
  // CanExecute is asked only when the two conditions before it hold. An existing connection can
  // then still close the field, by its state; without one, these three decide.
  bool durationEnabled =
      blank->GetTarState() != 0 && !blank->GetCalledNumber().empty() && blank->CanExecute();
  if (durationEnabled && connection != nullptr) durationEnabled = connection->GetConnState() != 1;
  if (!StillBound(blank)) return;
  meZakDur->setEnabled(durationEnabled);
}

// Only field 2 is known here, and other numbers do nothing. The page is not switched: with the
// phones on a hidden page, or the form itself hidden, the focus stays where it is.
void TfmIncomingMTF::FocusField(int32_t field) {
  if (field == 2 && edDestPhones->isVisible() && edDestPhones->isEnabled()) {
    SetActiveControl(edDestPhones);
  }
}

void TfmIncomingMTF::miPrintClick() {
  tIncomingMTF* blank = IncomingBlank();
  if (blank == nullptr) return;
  // A blank with a host handle first receives what the controls show, so that the request follows
  // the current input; without one it is requested as it stands.
  if (blank->HasHostHandle()) {
    SaveToBlank();
    if (!StillBound(blank)) return;
  }
  blank->RequestPrint();
}

const tIncomingFormClass& IncomingFormClass() {
  // Created on the first call and shared by every later one, so the reference stays valid for the
  // callers while the program runs.
  static const tIncomingFormClass instance;
  return instance;
}

}  // namespace pt
