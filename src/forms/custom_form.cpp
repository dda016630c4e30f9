/*
 * Builds the frameless order window and binds it to one blank at a time. SetBlank is the centre:
 * it saves the focused edit, detaches the old blank, attaches the new one and refreshes the view,
 * and passing null hides the window. Menu commands and keys act on the bound blank, while hiding
 * the form or switching to another window of the module releases it. FBlank does not own its blank
 * and may change while the host answers a question, so methods hold the blank by a shared pointer
 * and test FBlank again afterwards. FViewBlank is a detached blank owned by the form, used to show
 * stored data read-only.
 */
#include "forms/custom_form.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegion>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>

#include "blank/blank_class.h"
#include "blank/blank_history.h"
#include "blank/rmt_blank.h"
#include "registry/host_objects.h"
#include "registry/rmt_call.h"
#include "registry/rmt_session.h"
#include "support/cp1251.h"
#include "support/date_format.h"
#include "support/format.h"
#include "support/message_dialog.h"
#include "support/ui_texts.h"
#include "ui/fonts.h"
#include "ui/host_window.h"
#include "ui/key_codes.h"
#include "ui/qt_text.h"
#include "ui/screen.h"
#include "ui/translate.h"
#include "wire/host_requests.h"
#include "wire/record.h"

namespace pt {
namespace {

// Size before scaling, shadow strips included: the body keeps 439 - 8 = 431 by 522 - 10 = 512
// pixels.
constexpr int kClientWidth = 439;
constexpr int kClientHeight = 522;
const QColor kPanelColor(0xFF, 0xFF, 0xE0);
// The tab style sheet in BuildComponents repeats this colour as #FFFFD0 and the panel colour as
// #FFFFE0, so a change here must be made there too.
const QColor kTabSetColor(0xFF, 0xFF, 0xD0);
const QColor kHistoryColor(0xFF, 0xFF, 0xF0);

QFrame* Panel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  return panel;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// Frames paint their background with Window and text areas with Base, so both are set. Without
// autoFillBackground a plain child would let its parent's colour through.
void Fill(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, color);
  p.setColor(QPalette::Base, color);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// Sizes are in pixels, not points, so the text does not grow with the screen's DPI setting inside
// the fixed-size layout.
QFont PixelFont(const char* family, int pixels, bool bold = false) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The source signs: a distinct symbol and colour for each state.
struct SourceSign {
  // Zero-terminated UTF-16, because UpdateSourceSign passes it to fromUtf16 without a length.
  const char16_t* symbol;
  QColor color;
};
const SourceSign kSignConnection{u"\u21C4", Qt::black};   // a connection
const SourceSign kSignSessionCall{u"\u260E", Qt::black};  // the session's call
const SourceSign kSignPartyCall{u"\u2194", Qt::black};    // a call of party A or B
const SourceSign kSignSession{u"\u25CB", Qt::black};      // a session, nothing else
const SourceSign kSignAnnulled{u"\u2716", Qt::red};
const SourceSign kSignArchived{u"\u2714", Qt::blue};

}  // namespace

// FinishCreation runs only after the delegated constructor has built the controls. The
// two-argument constructor does not call it, so a form created through that one must call it once
// its own controls exist.
TfmCustomMTF::TfmCustomMTF(const tBlankClass* blankClass)
    : TfmCustomMTF(blankClass, QStringLiteral("fmCustomMTF")) {
  FinishCreation();
}

TfmCustomMTF::TfmCustomMTF(const tBlankClass* blankClass, const QString& formName)
    : TModuleForm(nullptr, OwnedWindowFlags(Qt::Window | Qt::FramelessWindowHint)),
      FBlankClass(blankClass) {
  setObjectName(formName);
  BelongToHostWindow(this);
  BuildComponents();
  // Creation: no last focused control, the view-only blank, empty edits.
  FViewBlank = CreateViewBlank();
  ClearAllEdits();
  // The pages' own tabs are hidden (the tab set stands for them); the first page is active.
  pcPages->setCurrentIndex(0);
  // Scaling comes before ApplyWindowShape because the mask is measured from the scaled window and
  // strips.
  ScaleForScreen(this);
  ApplyWindowShape();
  pnlHdrFreeSpace->setPalette(pnlHeader->palette());
  tbsPages->setCurrentIndex(0);
  // A null blank class gives an empty title and also leaves FViewBlank null.
  const QString typeName =
      FBlankClass != nullptr ? FromCp1251(FBlankClass->GetTypeCaption()) : QString();
  lblPaymType->setText(typeName);
  setWindowTitle(typeName);
}

// The blanks keep a pointer to this form, and FormGone makes them forget it without calling back
// into a form that is being destroyed. FViewBlank must forget it before the reset, since a blank's
// destructor lets go of its form too. FBlank is cleared first because it may point to that same
// view blank.
TfmCustomMTF::~TfmCustomMTF() {
  if (FBlank != nullptr) FBlank->FormGone(this);
  FBlank = nullptr;
  FExitHandlers.Clear();
  if (FViewBlank != nullptr) FViewBlank->FormGone(this);
  FViewBlank.reset();
}

void TfmCustomMTF::BuildComponents() {
  setFont(PixelFont("MS Sans Serif", 11));
  setFixedSize(kClientWidth, kClientHeight);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);

  pnlRShadow = Panel(this, "pnlRShadow");
  pnlRShadow->setFixedWidth(8);
  Fill(pnlRShadow, Qt::black);
  pnlBShadow = Panel(this, "pnlBShadow");
  pnlBShadow->setFixedHeight(10);
  Fill(pnlBShadow, Qt::black);

  MainPanel = Panel(this, "MainPanel");
  MainPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  MainPanel->setLineWidth(2);
  MainPanel->setFont(PixelFont("MS Sans Serif", 13));
  Fill(MainPanel, kPanelColor);
  grid->addWidget(MainPanel, 0, 0);
  // The right strip spans both rows and so owns the lower right corner; the bottom strip lies only
  // under the body.
  grid->addWidget(pnlRShadow, 0, 1, 2, 1);
  grid->addWidget(pnlBShadow, 1, 0);

  auto* main = new QVBoxLayout(MainPanel);
  main->setContentsMargins(3, 3, 3, 3);
  main->setSpacing(0);

  // The header.
  pnlHeader = Panel(MainPanel, "pnlHeader");
  pnlHeader->setFixedHeight(51);
  auto* header = new QHBoxLayout(pnlHeader);
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(0);
  lblSource = Label(pnlHeader, "lblSource");
  lblSource->setFixedWidth(28);
  lblSource->setFont(PixelFont("DejaVu Sans", 24));
  lblSource->setAlignment(Qt::AlignCenter);
  Panel2 = Panel(pnlHeader, "Panel2");
  Panel2->setFixedWidth(118);
  auto* panel2 = new QVBoxLayout(Panel2);
  panel2->setContentsMargins(2, 2, 2, 2);
  lblDate = Label(Panel2, "lblDate");
  lblPaymType = Label(Panel2, "lblPaymType");
  QFont bold = MainPanel->font();
  bold.setBold(true);
  lblPaymType->setFont(bold);
  panel2->addWidget(lblDate);
  panel2->addWidget(lblPaymType);
  Panel6 = Panel(pnlHeader, "Panel6");
  auto* panel6 = new QHBoxLayout(Panel6);
  panel6->setContentsMargins(0, 0, 0, 0);
  Panel7 = Panel(Panel6, "Panel7");
  panel6->addWidget(Panel7);
  auto* panel7 = new QHBoxLayout(Panel7);
  panel7->setContentsMargins(4, 0, 0, 0);
  Label17 = Label(Panel7, "Label17", FromCp1251(PT_W1251("№")));
  lblNOrder = Label(Panel7, "lblNOrder");
  const QFont number = PixelFont("MS Sans Serif", 16, true);
  Label17->setFont(number);
  lblNOrder->setFont(number);
  panel7->addWidget(Label17);
  panel7->addWidget(lblNOrder, 1);
  pnlHdrFreeSpace = Panel(pnlHeader, "pnlHdrFreeSpace");
  pnlHdrFreeSpace->setFixedWidth(167);
  header->addWidget(lblSource);
  header->addWidget(Panel2);
  // This panel alone stretches. The other header cells take a fixed 28 + 118 + 167 = 313 pixels
  // before scaling.
  header->addWidget(Panel6, 1);
  header->addWidget(pnlHdrFreeSpace);
  main->addWidget(pnlHeader);

  // The pages.
  pcPages = new QStackedWidget(MainPanel);
  pcPages->setObjectName(QStringLiteral("pcPages"));
  tsMainFields = new QWidget(pcPages);
  tsMainFields->setObjectName(QStringLiteral("tsMainFields"));
  tsAddFields = new QWidget(pcPages);
  tsAddFields->setObjectName(QStringLiteral("tsAddFields"));
  tsHistory = new QWidget(pcPages);
  tsHistory->setObjectName(QStringLiteral("tsHistory"));
  // The pages must be added in the same order as the tabs below, because one index selects both.
  pcPages->addWidget(tsMainFields);
  pcPages->addWidget(tsAddFields);
  pcPages->addWidget(tsHistory);
  auto* history = new QVBoxLayout(tsHistory);
  history->setContentsMargins(0, 0, 0, 0);
  edHistory = new QPlainTextEdit(tsHistory);
  edHistory->setObjectName(QStringLiteral("edHistory"));
  edHistory->setReadOnly(true);
  edHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edHistory->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edHistory->setLineWrapMode(QPlainTextEdit::NoWrap);
  Fill(edHistory, kHistoryColor);
  history->addWidget(edHistory);
  main->addWidget(pcPages, 1);

  // The page tabs at the bottom.
  tbsPages = new QTabBar(MainPanel);
  tbsPages->setObjectName(QStringLiteral("tbsPages"));
  tbsPages->setShape(QTabBar::RoundedSouth);
  tbsPages->setFixedHeight(22);
  tbsPages->setDrawBase(false);
  tbsPages->setExpanding(false);
  // Clicking a tab leaves the keyboard focus where it was, and the tab bar stays out of the Tab
  // order.
  tbsPages->setFocusPolicy(Qt::NoFocus);
  tbsPages->addTab(FromCp1251(PT_W1251(" Осн.поля")));
  tbsPages->addTab(FromCp1251(PT_W1251(" Доп.поля")));
  tbsPages->addTab(FromCp1251(PT_W1251(" История ")));
  Fill(tbsPages, kTabSetColor);
  tbsPages->setStyleSheet(QStringLiteral(
      "QTabBar { background: #FFFFD0; }"
      "QTabBar::tab { background: #EEEEEE; border: 1px solid #808080; padding: 1px 6px; }"
      "QTabBar::tab:selected { background: #FFFFE0; }"));
  // Qt reports index -1 when no tab is current; the range test keeps that away from the page
  // stack.
  connect(tbsPages, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0 && index < pcPages->count()) pcPages->setCurrentIndex(index);
  });
  main->addWidget(tbsPages);

  // The blank menu: its shortcuts act only while the items are enabled, before the form's own keys.
  BlankMenu = new QMenu(this);
  BlankMenu->setObjectName(QStringLiteral("BlankMenu"));
  auto item = [this](const char* name, std::string_view caption, QKeySequence shortcut, auto run) {
    QAction* action = BlankMenu->addAction(FromCp1251(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // With this context Qt fires the shortcut only while the menu itself has the focus. When the
    // form has it, RunMenuShortcut compares the keys and triggers the action.
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, run);
    return action;
  };
  miDuplicate = item("miDuplicate", PT_W1251("Дубль бланка"), QKeySequence(Qt::Key_Insert),
                     [this] { DuplicateBlank(); });
  miArchivate = item("miArchivate", PT_W1251("В архив"), QKeySequence(Qt::Key_End),
                     [this] { ArchivateBlank(); });
  miAnnulate = item("miAnnulate", PT_W1251("Аннулировать"), QKeySequence(Qt::Key_Delete),
                    [this] { AnnulateBlank(); });
  miPostpone = item("miPostpone", PT_W1251("Отложить"), QKeySequence(Qt::Key_Home),
                    [this] { PostponeBlank(); });
  miCancel = item("miCancel", PT_W1251("В очередь открытых"), QKeySequence(Qt::Key_Escape),
                  [this] { CancelBlank(); });
  N1 = BlankMenu->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  miAttachAsA = item("miAttachAsA", PT_W1251("Привязать как А"),
                     QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { AttachAs('A'); });
  miAttachAsB = item("miAttachAsB", PT_W1251("Привязать как Б"),
                     QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { AttachAs('B'); });
  N2 = BlankMenu->addSeparator();
  N2->setObjectName(QStringLiteral("N2"));
  miExecute = item("miExecute", PT_W1251("Исполнить"), QKeySequence(Qt::Key_PageUp),
                   [this] { ExecuteBlank(); });
  connect(BlankMenu, &QMenu::aboutToShow, this, [this] { UpdateMenu(); });

  move((ScreenWidth() - width()) / 2, (ScreenHeight() - height()) / 2);
}

void TfmCustomMTF::FinishCreation() {
  TranslateForm(this);
  AdjustFormFonts(this, true);
}

void TfmCustomMTF::ApplyWindowShape() {
  // The body and the shadow offset by the shadow strips' size: the strips show only where they
  // stick out beside and below the body.
  const int w = width();
  const int h = height();
  const int rs = pnlRShadow->width();
  const int bs = pnlBShadow->height();
  // With the unscaled 439 by 522 window and strips of 8 and 10, the body region is 432 by 513 from
  // (0, 0) and the shadow is 431 by 512 from (8, 10). What falls outside both is cut away: 7 by 10
  // pixels at the top right and 8 by 9 at the bottom left.
  QRegion body(0, 0, w - rs + 1, h - bs + 1);
  QRegion shadow(rs, bs, w - rs, h - bs);
  setMask(body.united(shadow));
}

void TfmCustomMTF::resizeEvent(QResizeEvent* event) {
  TModuleForm::resizeEvent(event);
  // The strips do not exist yet if a resize arrives before BuildComponents has made them.
  if (pnlRShadow != nullptr) ApplyWindowShape();
}

std::shared_ptr<tRMTBlank> TfmCustomMTF::CreateViewBlank() {
  if (FBlankClass == nullptr) return nullptr;
  // Host handle 0 makes a detached copy, so stored data can be shown without an order at the host.
  return FBlankClass->Create(0, 0, MakeDbKeyFromHalves(-1, -1));
}

ScreenPoint TfmCustomMTF::GetContentOrigin() const {
  const QPoint p = MainPanel->mapToGlobal(QPoint(3, 3));
  return {p.x(), p.y()};
}

uint32_t TfmCustomMTF::WindowHandle() {
  return static_cast<uint32_t>(winId());
}

// True only for a line edit the user has typed in while a blank is bound: QLineEdit drops its
// modified flag when code sets or clears the text. Null and other kinds of control give false.
bool TfmCustomMTF::IsEditModified(QWidget* control) const {
  auto* edit = qobject_cast<QLineEdit*>(control);
  return edit != nullptr && edit->isModified() && FBlank != nullptr;
}

// The search goes through all levels of children, so edits added by a derived form and the history
// text are cleared as well.
void TfmCustomMTF::ClearAllEdits() {
  for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->clear();
  for (QTextEdit* edit : findChildren<QTextEdit*>()) edit->clear();
  for (QPlainTextEdit* edit : findChildren<QPlainTextEdit*>()) edit->clear();
  for (QListWidget* list : findChildren<QListWidget*>()) list->clear();
}

void TfmCustomMTF::ShowHistory(const tBlankHistory& history) {
  // Headings "DD MMMM YYYY" in bold navy before the first entry of each day, then the entry lines
  // "    HH:NN:SS text"; written in one edit of the document, which lays out only what is seen.
  QTextCharFormat headingFormat;
  headingFormat.setFontWeight(QFont::Bold);
  headingFormat.setForeground(QColor(0x00, 0x00, 0x80));
  const QTextCharFormat entryFormat;
  edHistory->clear();
  QTextCursor cursor(edHistory->document());
  cursor.beginEditBlock();
  double headingDay = 0;
  double time = 0;
  std::string text;
  for (int32_t i = 0; i < history.Count(); ++i) {
    history.GetItem(i, time, text);
    // The whole part of the time is the day: 45000.25 and 45000.75 share the heading of day 45000,
    // and 45001.1 starts a new one.
    const double day = std::floor(time);
    // The test for the first entry is needed because headingDay starts at 0, and an entry of day 0
    // would otherwise get no heading.
    if (i == 0 || day != headingDay) {
      // No new block before the very first heading, or the text would begin with an empty line.
      if (!cursor.atStart()) cursor.insertBlock(QTextBlockFormat(), entryFormat);
      cursor.insertText(FromCp1251(FormatDateTime("DD MMMM YYYY", time)), headingFormat);
      headingDay = day;
    }
    cursor.insertBlock(QTextBlockFormat(), entryFormat);
    cursor.insertText(FromCp1251(FormatDateTime("    HH:NN:SS ", time) + text), entryFormat);
  }
  cursor.endEditBlock();
  // Leaves the view at the last entry.
  edHistory->moveCursor(QTextCursor::End);
  edHistory->ensureCursorVisible();
}

void TfmCustomMTF::LoadFromBlank() {
  if (FBlank != nullptr) ShowHistory(FBlank->FHistory);
}

// Locking the weak pointer gives null for a blank already being destroyed, where shared_from_this
// would throw. The result must be kept in a local variable for as long as the blank is needed.
std::shared_ptr<tInternalClass> TfmCustomMTF::HoldBlank() const {
  return FBlank != nullptr ? FBlank->weak_from_this().lock() : nullptr;
}

// An exit handler may store text in the blank and reach the host, which may free that blank; the
// hold keeps it alive until the handler returns.
void TfmCustomMTF::CallExitHandler(QWidget* control, int reason, QWidget*& next) {
  const std::shared_ptr<tInternalClass> hold = HoldBlank();
  TModuleForm::CallExitHandler(control, reason, next);
}

void TfmCustomMTF::RefreshView() {
  tRMTBlank* const blank = FBlank;
  // While the hold lasts, the address cannot be reused by a new blank, so FBlank == blank below
  // really means the same blank.
  const std::shared_ptr<tInternalClass> hold = HoldBlank();
  const UpdateScope update(*this);
  UpdateSourceSign();
  // The host may have shown another blank or let the form go while it answered: that change
  // filled the form already.
  if (FBlank != blank) return;
  LoadFromBlank();
  if (FBlank != blank) return;
  UpdateControlStates();
}

void TfmCustomMTF::Refresh() {
  const UpdateScope update(*this);
  RefreshView();
  // The menu comes last because UpdateControlStates, called within RefreshView, sets every action
  // at once and would overwrite what UpdateMenu chose.
  UpdateMenu();
}

// Runs the exit handler of the focused control as if the focus were leaving it; the other controls
// ran theirs when they lost the focus. A disabled control is skipped, and the proposed next
// control is ignored, so the focus stays. The handler may release the blank, so callers test
// FBlank again.
void TfmCustomMTF::SaveToBlank() {
  QWidget* active = ActiveControl();
  if (active != nullptr && active->isEnabled()) {
    QWidget* next = nullptr;
    CallExitHandler(active, kExitOther, next);
  }
}

void TfmCustomMTF::FocusField(int32_t) {}

void TfmCustomMTF::UpdateSourceSign() {
  tRMTBlank* blank = FBlank;
  if (blank == nullptr) return;
  // The questions reach the host, which may free the blank or show another one from inside its
  // answer: the blank stays alive until the sign is chosen, and the sign is shown only if the
  // form still shows that blank.
  const std::shared_ptr<tInternalClass> hold = HoldBlank();
  const SourceSign* sign = nullptr;
  // A session outranks the status: an archived blank that still has a session shows a session
  // sign. Within a session the first match wins, from the connection down to the party calls. A
  // blank with no session and any other status gets no sign.
  if (blank->GetSession() != nullptr) {
    if (blank->GetConnection() != nullptr) {
      sign = &kSignConnection;
    } else if (blank->GetSessionCall() != nullptr) {
      sign = &kSignSessionCall;
    } else if (blank->GetCall('A') != nullptr || blank->GetCall('B') != nullptr) {
      sign = &kSignPartyCall;
    } else {
      sign = &kSignSession;
    }
  } else if (blank->GetStatus() == kStatusAnnulled) {
    sign = &kSignAnnulled;
  } else if (blank->GetStatus() == kStatusArchived) {
    sign = &kSignArchived;
  }
  if (FBlank != blank) return;
  if (sign == nullptr) {
    lblSource->clear();  // the colour stays
    return;
  }
  QPalette p = lblSource->palette();
  p.setColor(QPalette::WindowText, sign->color);
  lblSource->setPalette(p);
  lblSource->setText(QString::fromUtf16(sign->symbol));
}

// In Qt a disabled parent disables its children, so the page stack stays enabled and only the
// header and the two field pages are switched. The tabs and the history remain usable on a
// read-only blank.
void TfmCustomMTF::SetReadOnlyLook(bool readOnly) {
  tbsPages->setEnabled(true);
  pcPages->setEnabled(true);
  tsHistory->setEnabled(true);
  pnlHeader->setEnabled(!readOnly);
  tsMainFields->setEnabled(!readOnly);
  tsAddFields->setEnabled(!readOnly);
}

void TfmCustomMTF::UpdateControlStates() {
  if (FBlank == nullptr) return;
  const int32_t status = FBlank->GetStatus();
  const bool readOnly =
      FBlank == FViewBlank.get() || status == kStatusArchived || status == kStatusAnnulled;
  SetReadOnlyLook(readOnly);
  // RunMenuShortcut tests this flag first, so a read-only blank ignores the menu keys as well as
  // hiding the items.
  menuEnabled_ = !readOnly;
  for (QAction* action : BlankMenu->actions()) {
    action->setEnabled(!readOnly);
    action->setVisible(!readOnly);
  }
}

void TfmCustomMTF::SetBlank(tRMTBlank* blank) {
  // The form asks the host questions while it changes blanks, and a host may answer by showing
  // another blank or freeing one: another blank asked for meanwhile is refused (letting the
  // form go, as its own hiding does, is not), and both blanks stay alive until the change is
  // done.
  if (FSwitching && blank != nullptr) return;
  // A blank on its way out (its last owner let go) is never taken up again.
  if (blank != nullptr && blank->weak_from_this().expired()) return;
  // Restores the earlier value on every way out, exceptions included. A nested SetBlank(nullptr)
  // therefore leaves the flag true for the outer change still in progress.
  const QScopedValueRollback<bool> switching(FSwitching, true);
  const std::shared_ptr<tInternalClass> holdOld = HoldBlank();
  const std::shared_ptr<tInternalClass> holdNew =
      blank != nullptr ? blank->weak_from_this().lock() : nullptr;
  // A blank that another form has taken over is left alone: its input is not saved from here and
  // its link to that form stays.
  if (FBlank != nullptr && FBlank->FForm == this) {
    SaveToBlank();
    // Tested again because the exit handler run by SaveToBlank may already have let the form go.
    if (FBlank != nullptr) FBlank->SetForm(nullptr);
  }
  FBlank = blank;
  ClearForm();
  if (blank == nullptr) {
    Hide();
    return;
  }
  {
    const UpdateScope update(*this);
    const bool viewOnly = blank == FViewBlank.get();
    setEnabled(true);
    // A first setting from the view-only case alone; RefreshView then also takes the order's
    // status into account.
    SetReadOnlyLook(viewOnly);
    menuEnabled_ = !viewOnly;
    // A hidden form gets its first page in showEvent instead.
    if (tbsPages->isVisible()) SelectPage(0);
    blank->SetForm(this);
    lblNOrder->setText(QString::number(blank->GetOrderNumber()));
    lblDate->setText(FromCp1251(FormatDateTime("DD.MM.YYYY HH:NN", blank->GetOrderTime())));
    const QString typeName = FromCp1251(blank->BlankClass().GetTypeCaption());
    lblPaymType->setText(typeName);
    setWindowTitle(typeName);
    RefreshView();
    UpdateMenu();
  }
  Show();
}

// Only drops the pointer; the window stays as it is and the blank is not called. A blank other
// than the bound one changes nothing.
void TfmCustomMTF::ForgetBlank(const tRMTBlank* blank) {
  if (blank != nullptr && FBlank == blank) FBlank = nullptr;
}

void TfmCustomMTF::Show() {
  show();
}

void TfmCustomMTF::Hide() {
  if (isVisible()) hide();
}

void TfmCustomMTF::ShowBlankData(const char* data, int32_t length) {
  // Without data the form is cleared and shown, and the bound blank is not changed.
  if (data == nullptr || length <= 0) {
    ClearForm();
    Show();
    return;
  }
  // The view blank may be the one on display, so it is detached before LoadState changes its
  // fields. If LoadState throws, the form stays hidden with no blank.
  SetBlank(nullptr);
  if (FViewBlank == nullptr) throw std::runtime_error("the form has no view-only blank");
  FViewBlank->LoadState(std::string_view(data, static_cast<size_t>(length)));
  // BlankCommand returns at once for a blank with this flag, so archiving, annulling and the other
  // commands cannot act on it.
  FViewBlank->FViewOnly = true;
  SetBlank(FViewBlank.get());
  SetReadOnlyLook(true);
}

std::shared_ptr<tRMTSession> TfmCustomMTF::GetBlankSession() {
  return FBlank != nullptr ? FBlank->GetSession() : nullptr;
}

void TfmCustomMTF::SelectPage(int index) {
  if (index < 0 || index >= tbsPages->count()) return;
  // Both are set because the tab bar sends no signal when its index does not change, and the page
  // stack would then keep its old page.
  tbsPages->setCurrentIndex(index);
  pcPages->setCurrentIndex(index);
}

int TfmCustomMTF::CurrentPage() const {
  return tbsPages->currentIndex();
}

bool TfmCustomMTF::WindowMessage(uint32_t message, uintptr_t wParam) {
  if (message != kWmNextPage) return false;
  const int count = tbsPages->count();
  if (count == 0) return true;
  // Going back is a step of count - 1, which keeps the sum from turning negative: with 3 tabs,
  // from page 0, (0 + 2) % 3 = 2. The test for zero tabs above prevents a division by zero.
  const int step = wParam == 0 ? 1 : count - 1;
  SelectPage((tbsPages->currentIndex() + step) % count);
  return true;
}

// The common course of the menu commands: save the input, ask the blank whether the command is
// allowed, ask the operator, then perform it. A refusal shows the blank's last error and ends the
// command.
template <class Check, class Perform>
void TfmCustomMTF::BlankCommand(Check check, std::string_view question, Perform perform) {
  if (FBlank == nullptr || FBlank->FViewOnly) return;
  // Saved before the check, so that the check judges the text now on the screen.
  SaveToBlank();
  if (FBlank == nullptr) return;
  if (!check(*FBlank)) {
    FBlank->ShowLastError();
    return;
  }
  // An empty question skips the dialog, as ExecuteBlank does.
  if (!question.empty() &&
      MessageDialog(question, MsgDlgType::kWarning, kMbOK | kMbCancel, 10, kMrCancel) != kMrOk) {
    return;
  }
  // The dialog runs its own event loop, in which the host may let the blank go, so FBlank is read
  // afresh.
  if (FBlank != nullptr) perform(*FBlank);
}

void TfmCustomMTF::ArchivateBlank() {
  BlankCommand([](tRMTBlank& b) { return b.CanArchivate(); }, UiText(kUiTextAskArchivate),
               [](tRMTBlank& b) { b.Archivate(0); });
}
void TfmCustomMTF::AnnulateBlank() {
  BlankCommand([](tRMTBlank& b) { return b.CanAnnulate(); }, UiText(kUiTextAskAnnulate),
               [](tRMTBlank& b) { b.Annulate(0); });
}
void TfmCustomMTF::PostponeBlank() {
  BlankCommand([](tRMTBlank& b) { return b.CanPostpone(); }, UiText(kUiTextAskPostpone),
               [](tRMTBlank& b) { b.Postpone(); });
}
void TfmCustomMTF::ExecuteBlank() {
  BlankCommand([](tRMTBlank& b) { return b.CanExecute(); }, {}, [](tRMTBlank& b) { b.Execute(); });
}
void TfmCustomMTF::DuplicateBlank() {
  BlankCommand([](tRMTBlank& b) { return b.CanDuplicate(); }, UiText(kUiTextAskDuplicate),
               [](tRMTBlank& b) { b.Duplicate(0); });
}

void TfmCustomMTF::CancelBlank() {
  // The session is taken first because it is reached through the bound blank, which
  // SetBlank(nullptr) lets go of. The shared pointer keeps it for the last step.
  std::shared_ptr<tRMTSession> session = GetBlankSession();
  SetBlank(nullptr);
  if (session != nullptr) session->ToOpenQueue();
}

void TfmCustomMTF::AttachAs(char party) {
  if (FBlank == nullptr) return;
  // The call comes from the operator's current session but is attached through the blank's own
  // session, which may be a different one. Without a session of its own, the blank gets no call.
  std::shared_ptr<tRMTSession> current = RequestCurrentSession();
  std::shared_ptr<tRMTCall> call = current != nullptr ? current->QueryCurrentCall() : nullptr;
  if (FBlank == nullptr) return;
  if (call == nullptr) {
    FBlank->ShowHostMessage(UiText(kUiTextNoCallToAttach));
    return;
  }
  if (!FBlank->CanAttachCall(party)) {
    FBlank->ShowLastError();
    return;
  }
  if (std::shared_ptr<tRMTSession> own = FBlank->GetSession()) own->AttachCallAs(call.get(), party);
}

void TfmCustomMTF::PopupBlankMenu() {
  if (FBlank == nullptr) return;
  UpdateMenu();
  BlankMenu->popup(pnlHeader->mapToGlobal(QPoint(0, pnlHeader->height())));
}

void TfmCustomMTF::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // A menu request from the keyboard is left to KeyDown, which opens the menu under the header.
  if (FBlank == nullptr || event->reason() == QContextMenuEvent::Keyboard) return;
  UpdateMenu();
  BlankMenu->popup(event->globalPos());
}

// Uses the actions as they were last enabled and does not refresh the menu. Modifiers count in the
// comparison: Page Up executes the blank, while Ctrl+Page Up attaches a call as party A.
bool TfmCustomMTF::RunMenuShortcut(QKeyEvent* event) {
  if (!menuEnabled_) return false;
  const QKeySequence pressed(event->keyCombination());
  for (QAction* action : BlankMenu->actions()) {
    if (action->isSeparator() || !action->isEnabled() || !action->isVisible()) continue;
    if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
      action->trigger();
      return true;
    }
  }
  return false;
}

// Returns false when the host consumed the key. The key code is overwritten with the host's answer
// in either case, so the caller must keep the original to notice a replacement.
bool TfmCustomMTF::OfferKeyToHost(QKeyEvent* event, uint16_t& virtualKey) {
  const HostKeyAnswer answer =
      RequestHostKey(virtualKey, ShiftStateOf(event->modifiers(), QApplication::mouseButtons()));
  virtualKey = answer.KeyCode;
  return !answer.Consumed;
}

bool TfmCustomMTF::KeyDown(QKeyEvent* event) {
  // A replacement key sent below comes back here and must go straight to its control, or it would
  // be offered to the host again.
  if (resending_) return false;
  if (RunMenuShortcut(event)) return true;
  uint16_t vk = VirtualKeyOf(*event);
  const int key = event->key();
  // The press of Alt is swallowed here and its release in KeyUp, so neither reaches the controls.
  if (vk == kVkMenu) return true;
  if (key == Qt::Key_Pause || key == Qt::Key_Menu) {
    PopupBlankMenu();
    return true;
  }
  // Reached only when the menu did not take Escape, as with a read-only blank. The blank is then
  // released without moving its session to the open queue.
  if (key == Qt::Key_Escape) {
    SetBlank(nullptr);
    return true;
  }
  if (vk >= kVkF1 && vk <= kVkF24 && !OfferKeyToHost(event, vk)) return true;
  // False leaves the key to its normal handling. Alt combinations other than the function keys
  // stop here without being offered to the host.
  if (vk == 0 || (event->modifiers() & Qt::AltModifier)) return false;
  const uint16_t offered = vk;
  if (!OfferKeyToHost(event, vk)) return true;
  if (vk == offered) return false;
  // The host replaced the key: the form goes on with the replacement.
  if (vk == 0) return true;
  const QKeyCombination replacement = QtKeyOf(vk);
  if (replacement.key() == Qt::Key_unknown) return true;
  QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : this;
  // The keypad mark belongs to the key first pressed, so it is removed; the replacement brings its
  // own modifiers.
  QKeyEvent replaced(QEvent::KeyPress, replacement.key(),
                     (event->modifiers() & ~Qt::KeypadModifier) | replacement.keyboardModifiers());
  resending_ = true;
  QApplication::sendEvent(target, &replaced);
  resending_ = false;
  return true;
}

bool TfmCustomMTF::KeyUp(QKeyEvent* event) {
  return VirtualKeyOf(*event) == kVkMenu;
}

void TfmCustomMTF::showEvent(QShowEvent* event) {
  TModuleForm::showEvent(event);
  // Spontaneous events come from the window system, for instance on restoring a minimised window;
  // the page and focus are then kept.
  if (event->spontaneous()) return;
  NotifyFormShown();
  SelectPage(0);
  if (QWidget* first = NextTabStop(nullptr, false)) first->setFocus(Qt::OtherFocusReason);
}

void TfmCustomMTF::hideEvent(QHideEvent* event) {
  TModuleForm::hideEvent(event);
  if (event->spontaneous()) return;
  // Covers hiding from outside SetBlank. When SetBlank itself hid the form, this nested call finds
  // no blank and an invisible window, so it does not recurse further.
  SetBlank(nullptr);
  NotifyFormHidden();
}

void TfmCustomMTF::changeEvent(QEvent* event) {
  TModuleForm::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    if (RequestIsHostBusy()) {
      QThread::yieldCurrentThread();
      return;
    }
    raise();
    DoActivate();
    return;
  }
  // Another window of the module's application became active. The module's own modal windows
  // (questions, the list chooser) leave the blank bound: their callers go on with it. The host's
  // windows are not the module's: the form stays while the operator works in them.
  QWidget* active = QApplication::activeWindow();
  // No active window means that another application has the focus, and the blank stays bound.
  if (active == nullptr || active == this || QApplication::activeModalWidget() != nullptr) return;
  if (!IsModuleWindow(active)) return;
  // A modal window of the module that is closing stays the active window for a moment.
  if (!active->isVisible()) return;
  // Qt::Popup contains the Window bit, so a plain test for a non-zero result would match ordinary
  // windows too. The whole pattern is compared, and menus and drop-down lists leave the blank
  // bound.
  if (active->isWindow() && (active->windowFlags() & Qt::Popup) == Qt::Popup) return;
  if (FBlank != nullptr) SetBlank(nullptr);
}

}  // namespace pt
