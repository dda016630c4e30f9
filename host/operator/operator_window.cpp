#include "operator/operator_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <optional>
#include <sstream>

#include "exchange/exchange_db.h"
#include "exchange/money_text.h"
#include "exchange/workstation.h"
#include "link/code_names.h"
#include "link/code_page.h"
#include "link/comma_list.h"
#include "link/cp1251_text.h"
#include "link/date_format.h"
#include "link/harness.h"
#include "link/name_values.h"
#include "operator/offscreen_screen.h"

#if defined(PT_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstring>
#endif

namespace pt::host {
namespace {

constexpr uint16_t kVkF2 = 0x71, kVkF3 = 0x72, kVkF4 = 0x73, kVkF5 = 0x74, kVkF7 = 0x76,
                   kVkF8 = 0x77, kVkF9 = 0x78;
constexpr uint16_t kVkF6 = 0x75;
constexpr uint16_t kDeskKeys[] = {kVkF2, kVkF3, kVkF4, kVkF5, kVkF7, kVkF8, kVkF9};
constexpr int kContinueEvery = 30;  // seconds between talk-continue messages

QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

struct WaitingCall {
  uint32_t call = 0;  // the exchange's call, ringing until it is taken
  int32_t channel = -1;
  std::string ani;  // UTF-8
};

// The module's editing form among the application's windows.
QWidget* ModuleForm() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->objectName() == QStringLiteral("fmIncomingMTF")) return w;
  }
  return nullptr;
}

// A catalogue name without its markers ("!n" a group, "@", "^", "~" flags).
std::string ItemName(std::string name) {
  size_t at = 0;
  while (at < name.size()) {
    if (name[at] == '!') {
      ++at;
      while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    } else if (name[at] == '@' || name[at] == '^' || name[at] == '~') {
      ++at;
    } else {
      break;
    }
  }
  return name.substr(at);
}

// The host's window message that turns the form's pages (forward, or back), sent to the form's
// window as the module's header describes; false where the platform has no such messages.
bool PostPageMessage(QWidget* form, bool back) {
#if defined(PT_HAVE_XCB)
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (form == nullptr || x11 == nullptr || x11->connection() == nullptr) return false;
  xcb_connection_t* c = x11->connection();
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c,
      xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(PT_WINDOW_MESSAGE_ATOM)),
                      PT_WINDOW_MESSAGE_ATOM),
      nullptr);
  if (atom == nullptr) return false;
  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(form->winId());
  event.type = atom->atom;
  event.data.data32[0] = PT_WM_NEXT_PAGE;
  event.data.data32[1] = back ? 1 : 0;
  std::free(atom);
  xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
  return true;
#else
  (void)form;
  (void)back;
  return false;
#endif
}

QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(b);
  return b;
}

}  // namespace

// The workstation's window asked to close: the desk keeps the order in the form first, and the
// operator may choose to stay while a talk is in progress.
class CloseGuard : public QObject {
 public:
  CloseGuard(OperatorDesk& desk, QObject* parent) : QObject(parent), desk_(desk) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      if (!desk_.LeaveDesk(true)) {
        event->ignore();
        return true;
      }
      if (desk_.onClosed) desk_.onClosed();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  OperatorDesk& desk_;
};

struct OperatorDesk::Parts {
  Parts(ExchangeDb& database, const std::string& module) : db(database), ws(database, module) {}

  ExchangeDb& db;
  Workstation ws;

  QMainWindow window;
  QComboBox* queue = nullptr;
  QTableWidget* orders = nullptr;
  QSpinBox* operatorId = nullptr;
  QLabel* session = nullptr;
  QSpinBox* channel = nullptr;
  QLineEdit* ani = nullptr;
  QListWidget* waiting = nullptr;
  QLabel* call = nullptr;
  QSpinBox* channelB = nullptr;
  QLabel* talk = nullptr;
  QPlainTextEdit* log = nullptr;
  QWidget* formPlace = nullptr;  // where the module's form is put
  QAction* protocol = nullptr;
  QPushButton* take = nullptr;
  QPushButton* show = nullptr;
  QPushButton* connect = nullptr;
  QPushButton* end = nullptr;
  QPushButton* annul = nullptr;
  QPushButton* archive = nullptr;
  QPushButton* postpone = nullptr;
  QPushButton* attach = nullptr;
  QTimer talkTimer;
  bool refreshPending = false;
  int64_t viewing = 0;  // the closed order the form shows for reading (its database id)

  std::deque<WaitingCall> calls;
  uint32_t order = 0;                   // the current order's host handle
  std::vector<std::string> movedLines;  // what the exchange did, told once its request returned
  int32_t talked = 0;
  bool talking = false;
  std::string lastLine;

  void Say(const std::string& line) {
    lastLine = line;
    log->appendPlainText(Q(line));
    window.statusBar()->showMessage(Q(line));
    UpdateButtons();
    // The form stays in front of the workstation's window it sits on.
    if (QWidget* form = ModuleForm()) form->raise();
  }
  // What the module or the exchange tells the operator: a message box in front of the form (or
  // of the workstation's window), modal to it, that does not hold up the module's request.
  void Tell(const std::string& text) {
    QWidget* over = ModuleForm();
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Workstation"), Q(text),
                                QMessageBox::Ok, over != nullptr ? over : &window);
    box->setObjectName(QStringLiteral("operatorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    box->raise();
    box->activateWindow();
  }
  // The form goes on its place in the workstation's window (the top left, above the orders), so
  // that the workstation's own controls stay in sight, and takes the keyboard: the operator types
  // into it at once. Where its content begins the module tells.
  void PlaceForm() {
    QWidget* form = ModuleForm();
    if (form == nullptr) return;
    formPlace->setMinimumSize(form->frameGeometry().size());
    form->move(formPlace->mapToGlobal(QPoint(0, 0)));
    RecordBuilder origin(PT_SIZE_GET_FORM_ORIGIN);
    if (ws.Host().Send(0, PT_MSG_GET_FORM_ORIGIN, origin) == 1) {
      log->appendPlainText(Q("the form's content begins at (" +
                             std::to_string(origin.GetI32(PT_M_GET_FORM_ORIGIN_X)) + ", " +
                             std::to_string(origin.GetI32(PT_M_GET_FORM_ORIGIN_Y)) + ")"));
    }
    form->raise();
    form->activateWindow();
  }
  // What the operator typed into the form's field in hand goes into the blank (the blank's
  // CanProceed saves the form's input).
  void TakeFormInput() {
    if (ws.Order(order) == nullptr) return;
    RecordBuilder r(PT_SIZE_BLANK_VALUE);
    ws.Send(order, PT_MSG_BLANK_CAN_PROCEED, r);
  }
  // Why no command acts on the current order now (UTF-8); empty when one may.
  std::string CommandRefusal() {
    if (viewing != 0) return "the form shows a closed order for reading (Esc closes it)";
    if (ws.Order(order) == nullptr) return "there is no order";
    return {};
  }
  // The current order and what the exchange holds of it.
  std::optional<OrderRow> CurrentRow() {
    const OrderModel* o = ws.Order(order);
    if (o == nullptr) return std::nullopt;
    try {
      return db.OrderById(o->id);
    } catch (const DbError&) {
      return std::nullopt;
    }
  }
  // Each button (and its key) is enabled where its action can be done now.
  void UpdateButtons() {
    if (take == nullptr) return;
    const OrderModel* o = ws.Order(order);
    const std::optional<OrderRow> row = CurrentRow();
    const bool open = row.has_value() && !IsClosedStatus(row->status);
    take->setEnabled(!calls.empty() && !talking);
    show->setEnabled(row.has_value());
    const CallModel* a = o != nullptr ? ws.Call(o->callA) : nullptr;
    const bool calling = a != nullptr && a->state == 2;
    connect->setEnabled(open && !talking && calling && o->callB == 0);
    attach->setEnabled(open && !talking && !calling);
    end->setEnabled(talking);
    annul->setEnabled(open && !talking);
    archive->setEnabled(open && !talking);
    postpone->setEnabled(open && !talking && row->status != kStatusPostponed);
  }
  void UpdateCall() {
    const OrderModel* o = ws.Order(order);
    std::string text = "no order";
    if (o != nullptr) {
      auto row = db.OrderById(o->id);
      text = "order " + std::to_string(row ? row->orderNumber : 0);
      if (row) text += " (" + OrderStatusName(row->status) + ")";
      if (const CallModel* a = ws.Call(o->callA); a != nullptr && a->state == 2) {
        text += ", A " + a->ani + " on channel " + std::to_string(a->channel);
      } else {
        text += ", no calling party";
      }
      if (const CallModel* b = ws.Call(o->callB)) {
        text += ", B on channel " + std::to_string(b->channel) +
                (b->state == 2 ? " connected" : " released");
      }
    }
    if (viewing != 0) {
      if (auto shown = db.OrderById(viewing)) {
        text = "the form shows order " + std::to_string(shown->orderNumber) + " (" +
               OrderStatusName(shown->status) + ") for reading; in hand: " + text;
      }
    }
    call->setText(Q(text));
    talk->setText(Q(talking ? "talking " + FormatDateTime("nn:ss", talked / 86400.0)
                            : "no talk (" + std::to_string(talked) + " s)"));
  }
};

OperatorDesk::OperatorDesk(ExchangeDb& db, const std::string& modulePath)
    : p_(std::make_unique<Parts>(db, modulePath)) {
  Parts& p = *p_;
  p.window.setObjectName(QStringLiteral("operatorWindow"));
  p.window.setWindowTitle(QStringLiteral("pt-host operator: ") + Q(db.Path()));
  auto* central = new QWidget(&p.window);
  auto* columns = new QHBoxLayout(central);

  // Left: the module's form's place, below it the orders of the database by queue.
  auto* left = new QVBoxLayout();
  p.formPlace = new QWidget(central);
  p.formPlace->setObjectName(QStringLiteral("formPlace"));
  p.formPlace->setMinimumSize(460, 400);
  left->addWidget(p.formPlace);
  auto* filter = new QHBoxLayout();
  filter->addWidget(new QLabel(QStringLiteral("Queue:"), central));
  p.queue = new QComboBox(central);
  p.queue->setObjectName(QStringLiteral("queue"));
  for (Queue q : {Queue::kOpen, Queue::kPostponed, Queue::kArchived, Queue::kAnnulled}) {
    p.queue->addItem(Q(std::string(QueueName(q))));
  }
  filter->addWidget(p.queue, 1);
  left->addLayout(filter);
  p.orders = new QTableWidget(0, 7, central);
  p.orders->setObjectName(QStringLiteral("orders"));
  p.orders->setHorizontalHeaderLabels(
      {QStringLiteral("Number"), QStringLiteral("Time"), QStringLiteral("Calling point"),
       QStringLiteral("Called party"), QStringLiteral("Status"), QStringLiteral("Sum"),
       QStringLiteral("Services and notes")});
  p.orders->setEditTriggers(QAbstractItemView::NoEditTriggers);
  p.orders->setSelectionBehavior(QAbstractItemView::SelectRows);
  p.orders->horizontalHeader()->setStretchLastSection(true);
  p.orders->verticalHeader()->hide();
  left->addWidget(p.orders, 1);
  columns->addLayout(left, 1);

  // Right: the session, the incoming calls, the current call and its talk, the log.
  auto* right = new QVBoxLayout();
  auto* sessionBox = new QGroupBox(QStringLiteral("Session"), central);
  auto* sessionRow = new QHBoxLayout(sessionBox);
  p.operatorId = new QSpinBox(sessionBox);
  p.operatorId->setObjectName(QStringLiteral("operatorId"));
  p.operatorId->setRange(0, 9999);
  p.operatorId->setValue(17);
  sessionRow->addWidget(new QLabel(QStringLiteral("Operator"), sessionBox));
  sessionRow->addWidget(p.operatorId);
  QPushButton* open = Button(sessionBox, sessionRow, "btnSession", QStringLiteral("Open session"));
  p.session = new QLabel(QStringLiteral("no session"), sessionBox);
  p.session->setObjectName(QStringLiteral("session"));
  sessionRow->addWidget(p.session, 1);
  right->addWidget(sessionBox);

  auto* incoming = new QGroupBox(QStringLiteral("Incoming calls"), central);
  auto* incomingRows = new QVBoxLayout(incoming);
  auto* arriveRow = new QHBoxLayout();
  p.channel = new QSpinBox(incoming);
  p.channel->setObjectName(QStringLiteral("channel"));
  p.channel->setRange(0, 999);
  p.channel->setValue(5);
  p.ani = new QLineEdit(QStringLiteral("4957654321"), incoming);
  p.ani->setObjectName(QStringLiteral("ani"));
  arriveRow->addWidget(new QLabel(QStringLiteral("Channel"), incoming));
  arriveRow->addWidget(p.channel);
  arriveRow->addWidget(new QLabel(QStringLiteral("Calling number"), incoming));
  arriveRow->addWidget(p.ani, 1);
  QPushButton* arrive = Button(incoming, arriveRow, "btnArrive", QStringLiteral("Call arrives"));
  incomingRows->addLayout(arriveRow);
  p.waiting = new QListWidget(incoming);
  p.waiting->setObjectName(QStringLiteral("waiting"));
  p.waiting->setMaximumHeight(70);
  incomingRows->addWidget(p.waiting);
  auto* takeRow = new QHBoxLayout();
  QPushButton* take = Button(incoming, takeRow, "btnTake", QStringLiteral("F2 Take the call"));
  p.take = take;
  takeRow->addStretch(1);
  incomingRows->addLayout(takeRow);
  right->addWidget(incoming);

  auto* current = new QGroupBox(QStringLiteral("Current call"), central);
  auto* currentRows = new QVBoxLayout(current);
  p.call = new QLabel(current);
  p.call->setObjectName(QStringLiteral("call"));
  currentRows->addWidget(p.call);
  auto* bRow = new QHBoxLayout();
  p.channelB = new QSpinBox(current);
  p.channelB->setObjectName(QStringLiteral("channelB"));
  p.channelB->setRange(0, 999);
  p.channelB->setValue(7);
  bRow->addWidget(new QLabel(QStringLiteral("Channel for B"), current));
  bRow->addWidget(p.channelB);
  p.talk = new QLabel(current);
  p.talk->setObjectName(QStringLiteral("talk"));
  bRow->addWidget(p.talk, 1);
  currentRows->addLayout(bRow);
  auto* actions = new QHBoxLayout();
  QPushButton* show = Button(current, actions, "btnShow", QStringLiteral("Form"));
  QPushButton* connect = Button(current, actions, "btnConnect", QStringLiteral("F3 Connect B"));
  QPushButton* end = Button(current, actions, "btnEnd", QStringLiteral("F4 End"));
  QPushButton* annul = Button(current, actions, "btnAnnul", QStringLiteral("F7 Annul"));
  QPushButton* archive = Button(current, actions, "btnArchive", QStringLiteral("F8 Archive"));
  QPushButton* postpone = Button(current, actions, "btnPostpone", QStringLiteral("F9 Postpone"));
  p.attach = Button(current, actions, "btnAttach", QStringLiteral("F5 Attach A"));
  p.show = show;
  p.connect = connect;
  p.end = end;
  p.annul = annul;
  p.archive = archive;
  p.postpone = postpone;
  currentRows->addLayout(actions);
  right->addWidget(current);

  p.log = new QPlainTextEdit(central);
  p.log->setObjectName(QStringLiteral("log"));
  p.log->setReadOnly(true);
  p.log->setMaximumBlockCount(5000);
  right->addWidget(p.log, 1);
  right->addStretch(0);
  columns->addLayout(right, 0);
  p.window.setCentralWidget(central);
  p.window.installEventFilter(new CloseGuard(*this, &p.window));
  p.window.resize(1240, 760);
  // The protocol of requests and answers is there for whoever wants it, hidden at first.
  p.ws.onSent = [this](const char* what, const SendResult& r) {
    p_->log->appendPlainText(Q(std::string("  -> ") + what + ": " + (r.ok ? "done" : "refused") +
                               " (" + ResultCodeName(r.rc) + ")"));
  };
  p.ws.onSay = [this](const std::string& line) { p_->log->appendPlainText(Q(line)); };
  p.log->hide();
  QMenu* view = p.window.menuBar()->addMenu(QStringLiteral("&View"));
  p.protocol = view->addAction(QStringLiteral("&Protocol"));
  p.protocol->setObjectName(QStringLiteral("actProtocol"));
  p.protocol->setCheckable(true);
  p.protocol->setChecked(false);
  QObject::connect(p.protocol, &QAction::toggled, p.log, &QWidget::setVisible);
  QMenu* file = p.window.menuBar()->addMenu(QStringLiteral("&Workstation"));
  QAction* quit = file->addAction(QStringLiteral("&Quit"));
  quit->setObjectName(QStringLiteral("actQuit"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  QObject::connect(quit, &QAction::triggered, &p.window, [this] { p_->window.close(); });
  // The function keys work in the workstation's window as in the form.
  for (const bool back : {false, true}) {
    auto* shortcut = new QShortcut(
        QKeySequence(back ? Qt::SHIFT | Qt::Key_F6 : QKeyCombination(Qt::Key_F6)), &p.window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &p.window,
                     [back] { PostPageMessage(ModuleForm(), back); });
  }
  for (uint16_t key : kDeskKeys) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1 + (key - 0x70)), &p.window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &p.window, [this, key] { HandleKey(key); });
  }

  QObject::connect(open, &QPushButton::clicked, &p.window,
                   [this] { OpenSession(p_->operatorId->value()); });
  QObject::connect(arrive, &QPushButton::clicked, &p.window,
                   [this] { CallArrives(p_->channel->value(), p_->ani->text().toStdString()); });
  QObject::connect(take, &QPushButton::clicked, &p.window, [this] { TakeCall(); });
  QObject::connect(show, &QPushButton::clicked, &p.window, [this] { ShowOrder(); });
  QObject::connect(connect, &QPushButton::clicked, &p.window, [this] { Connect(); });
  QObject::connect(end, &QPushButton::clicked, &p.window, [this] { EndTalk(); });
  QObject::connect(annul, &QPushButton::clicked, &p.window, [this] { Annul(); });
  QObject::connect(archive, &QPushButton::clicked, &p.window, [this] { Archive(); });
  QObject::connect(postpone, &QPushButton::clicked, &p.window, [this] { Postpone(); });
  QObject::connect(p.attach, &QPushButton::clicked, &p.window, [this] { AttachCaller(); });
  QObject::connect(p.queue, &QComboBox::currentIndexChanged, &p.window,
                   [this](int) { RefreshOrders(); });
  // An order of the table, double-clicked: taken into the form, or shown for reading when closed.
  QObject::connect(p.orders, &QTableWidget::cellDoubleClicked, &p.window, [this](int row, int) {
    const QTableWidgetItem* item = p_->orders->item(row, 0);
    if (item != nullptr) OpenOrder(item->data(Qt::UserRole).toLongLong());
  });
  // Whatever moved an order (the workstation's keys, the form's menu and its shortcuts, Esc),
  // every view follows once the module's request has returned.
  p.ws.onOrderMoved = [this](uint32_t, const std::string& line, bool refused) {
    Parts& p = *p_;
    p.movedLines.push_back(line);
    if (refused) p.Tell(line);
    if (p.refreshPending) return;
    p.refreshPending = true;
    QTimer::singleShot(0, &p.window, [this] {
      p_->refreshPending = false;
      std::vector<std::string> lines;
      lines.swap(p_->movedLines);
      // A postponed order waits without its caller: the calling party is let go.
      if (const std::optional<OrderRow> row = p_->CurrentRow();
          row && row->status == kStatusPostponed && !p_->talking) {
        p_->ws.ReleaseCallingParty(p_->order);
        p_->ws.TakeEvents();
      }
      // The form shows the order as the exchange left it (closed: read only, no commands).
      if (p_->viewing == 0 && ModuleForm() != nullptr) {
        p_->TakeFormInput();
        p_->ws.SendBare(p_->order, PT_MSG_BLANK_REFRESH_FORM);
        p_->ws.TakeEvents();
      }
      SaveOrder();
      RefreshViews();
      for (const std::string& l : lines) p_->Say(l);
    });
  };

  p.talkTimer.setInterval(1000);
  QObject::connect(&p.talkTimer, &QTimer::timeout, &p.window, [this] { TalkTick(); });

  // Function keys the form offers the workstation, handled after the module's request returns.
  p.ws.Host().On(PT_REQ_KEY, [this](uint32_t handle, uint8_t* record) {
    const bool answered = p_->ws.Answer(PT_REQ_KEY, handle, record);
    const auto key = static_cast<uint16_t>(record[PT_R_KEY_CODE] | record[PT_R_KEY_CODE + 1] << 8);
    if (key == kVkF6) {
      // F6 turns the form's pages forward, Shift+F6 back: every page is reached by keys.
      const bool back = (record[PT_R_KEY_SHIFT] & PT_SHIFT_SHIFT) != 0;
      record[PT_R_KEY_HANDLED] = 1;
      QTimer::singleShot(0, &p_->window, [back] { PostPageMessage(ModuleForm(), back); });
      return true;
    }
    if (std::find(std::begin(kDeskKeys), std::end(kDeskKeys), key) == std::end(kDeskKeys)) {
      return answered;
    }
    record[PT_R_KEY_HANDLED] = 1;
    QTimer::singleShot(0, &p_->window, [this, key] { HandleKey(key); });
    return true;
  });
  // What the module tells the operator comes up in front of the form.
  p.ws.Host().On(PT_REQ_BLANK_SHOW_MESSAGE, [this](uint32_t handle, uint8_t* record) {
    const size_t before = p_->ws.operatorMessages.size();
    const bool answered = p_->ws.Answer(PT_REQ_BLANK_SHOW_MESSAGE, handle, record);
    if (p_->ws.operatorMessages.size() > before) {
      const std::string text = p_->ws.operatorMessages.back();
      p_->Say("the module says: " + text);
      p_->Tell(text);
    }
    return answered;
  });
  // The order leaves the form: its state goes into the database.
  p.ws.Host().On(PT_REQ_FORM_HIDDEN, [this](uint32_t handle, uint8_t* record) {
    const bool answered = p_->ws.Answer(PT_REQ_FORM_HIDDEN, handle, record);
    QTimer::singleShot(0, &p_->window, [this] {
      Parts& p = *p_;
      SaveOrder();
      RefreshViews();
      if (ModuleForm() != nullptr) return;  // the form shows another order already
      const bool viewed = p.viewing != 0;
      p.viewing = 0;
      if (viewed) {
        p.Say("the closed order is no longer shown");
      } else if (const std::optional<OrderRow> row = p.CurrentRow()) {
        p.Say("order " + std::to_string(row->orderNumber) + " (" + OrderStatusName(row->status) +
              ") left the form");
      }
    });
    return answered;
  });
  p.UpdateCall();
}

OperatorDesk::~OperatorDesk() {
  Parts& p = *p_;
  p.talkTimer.stop();
  if (p.ws.Running()) {
    LeaveDesk(false);
    // Every blank, call, connection and session the workstation gave the module is freed.
    p.ws.Stop();
  }
}

bool OperatorDesk::Start(std::ostream& err) {
  Parts& p = *p_;
  if (!p.ws.Host().Library().Loaded()) {
    err << "pt-host: cannot load the module: " << p.ws.Host().Library().Error() << "\n";
    return false;
  }
  // The module's windows belong to the workstation's window.
  const SendResult started = p.ws.Start(static_cast<uintptr_t>(p.window.winId()));
  if (!started.ok) {
    err << "pt-host: the module did not start (" << ResultCodeName(started.rc) << ")\n";
    return false;
  }
  p.Say("module started: blank type " + std::to_string(p.ws.TypeId()) + " \"" + p.ws.TypeName() +
        "\"");
  RefreshOrders();
  p.window.show();
  return true;
}

QMainWindow* OperatorDesk::Window() {
  return &p_->window;
}

Workstation& OperatorDesk::Station() {
  return p_->ws;
}

void OperatorDesk::OpenSession(int32_t operatorId) {
  Parts& p = *p_;
  p.ws.OpenSession(operatorId);
  p.session->setText(Q("session " + std::to_string(p.ws.CurrentSession()) + ", operator " +
                       std::to_string(operatorId)));
}

void OperatorDesk::CallArrives(int32_t channel, const std::string& callingNumber) {
  Parts& p = *p_;
  // The call rings at the exchange from now on; the session's current call until one is taken.
  p.calls.push_back({p.ws.CallArrives(channel, callingNumber), channel, callingNumber});
  p.waiting->addItem(Q("channel " + std::to_string(channel) + ": " + callingNumber));
  p.Say("a call arrives on channel " + std::to_string(channel) + " from " + callingNumber);
}

bool OperatorDesk::TakeCall() {
  Parts& p = *p_;
  if (p.calls.empty()) {
    p.Say("no call is waiting");
    return false;
  }
  if (p.talking) {
    p.Say("the current order is talking");
    return false;
  }
  if (p.ws.CurrentSession() == 0) OpenSession(p.operatorId->value());
  const WaitingCall c = p.calls.front();
  p.calls.pop_front();
  delete p.waiting->takeItem(0);
  p.Say("the operator takes the call on channel " + std::to_string(c.channel));
  SendResult created;
  const uint32_t order = p.ws.CreateOrder(p.ws.CurrentSession(), {}, &created);
  if (order == 0) {
    p.Say("the module did not create the order (" + ResultCodeName(created.rc) + ")");
    return false;
  }
  if (p.ws.Order(p.order) != nullptr) {
    SaveOrder();
    p.ws.FreeOrder(p.order);
  }
  p.order = order;
  p.talked = 0;
  if (SessionModel* s = p.ws.Session(p.ws.CurrentSession())) s->currentCall = c.call;
  const bool attached = p.ws.AttachCall(order, c.call).ok;
  p.ws.TakeEvents();
  RefreshViews();
  return ShowOrder() && attached;
}

bool OperatorDesk::ShowOrder() {
  Parts& p = *p_;
  if (p.ws.Order(p.order) == nullptr) {
    p.Say("there is no order to show");
    return false;
  }
  p.viewing = 0;
  RecordBuilder show(PT_SIZE_BLANK_VALUE);
  show.I32(PT_M_BLANK_VALUE, 0);
  const SendResult r = p.ws.Send(p.order, PT_MSG_BLANK_SHOW, show);
  p.ws.TakeEvents();
  if (!r.ok || show.GetI32(PT_M_BLANK_VALUE) == 0) {
    p.Say("the module did not show the order (" + ResultCodeName(r.rc) + ")");
    return false;
  }
  p.PlaceForm();
  const std::optional<OrderRow> row = p.CurrentRow();
  p.Say("order " + std::to_string(row ? row->orderNumber : 0) + " (" +
        OrderStatusName(row ? row->status : kStatusNew) + ") is in the form");
  return true;
}

bool OperatorDesk::Connect() {
  Parts& p = *p_;
  if (const std::string why = p.CommandRefusal(); !why.empty()) {
    p.Say("connect: " + why);
    return false;
  }
  if (const std::optional<OrderRow> row = p.CurrentRow(); row && IsClosedStatus(row->status)) {
    p.Say("connect: the order is " + OrderStatusName(row->status));
    return false;
  }
  if (p.talking) {
    p.Say("connect: the parties talk already");
    return false;
  }
  const OrderModel* current = p.ws.Order(p.order);
  const CallModel* a = p.ws.Call(current->callA);
  if (a == nullptr || a->state != 2) {
    p.Say(
        "connect: the order has no calling party: F5 attaches the waiting call or calls the "
        "calling point back");
    return false;
  }
  // What the operator typed is in the blank; the exchange dials the blank's number.
  p.TakeFormInput();
  SaveOrder();
  const Workstation::Connected connected = p.ws.ConnectCalledParty(p.order, p.channelB->value());
  p.ws.TakeEvents();
  const OrderModel* o = p.ws.Order(p.order);
  const ConnectionModel* c = o != nullptr ? p.ws.Connection(o->connection) : nullptr;
  if (c == nullptr || c->state != 1) {
    p.Say("connect: " + (connected.why.empty() ? std::string("the called party is not connected")
                                               : connected.why));
    RefreshViews();
    return false;
  }
  p.talking = true;
  p.talked = 0;
  p.talkTimer.start();
  p.Say("the parties talk");
  p.UpdateCall();
  return true;
}

void OperatorDesk::TalkTick() {
  Parts& p = *p_;
  OrderModel* o = p.ws.Order(p.order);
  if (!p.talking || o == nullptr) return;
  const int32_t t = p.talked + 1;
  // The exchange cuts the talk where the account's money ends.
  if (auto paid = p.ws.MoneyLimit(p.order); paid && t > *paid) {
    p.Say("the money on the account pays for " + std::to_string(*paid) + " s: the talk is cut");
    if (ConnectionModel* c = p.ws.Connection(o->connection)) c->state = 0;
    EndTalk();
    return;
  }
  p.talked = t;
  RecordBuilder field(PT_SIZE_BLANK_FIELD + 4);
  field.I32(PT_M_BLANK_FIELD_TYPE, PT_FIELD_TALK_DURATION).I32(PT_M_BLANK_FIELD_LENGTH, 4);
  field.I32(PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
  field.I32(PT_SIZE_BLANK_FIELD, t);
  p.ws.Send(p.order, PT_MSG_BLANK_SET_FIELD, field);
  p.ws.SendBare(p.order, PT_MSG_BLANK_TIMER);
  RecordBuilder check(PT_SIZE_BLANK_VALUE);
  p.ws.Send(p.order, PT_MSG_BLANK_CHECK_TALK_LIMIT, check);
  if (t % kContinueEvery == 0) {
    RecordBuilder go(PT_SIZE_BLANK_VALUE);
    p.ws.Send(p.order, PT_MSG_BLANK_TALK_CONTINUE, go);
  }
  p.ws.TakeEvents();
  o = p.ws.Order(p.order);
  const ConnectionModel* c = o != nullptr ? p.ws.Connection(o->connection) : nullptr;
  if (c == nullptr || c->state != 1) {
    p.Say("the module broke the connection at " + std::to_string(t) + " s");
    EndTalk();
    return;
  }
  // The exchange cuts the talk at the ordered duration.
  RecordBuilder limit(PT_SIZE_BLANK_FIELD + 4);
  limit.I32(PT_M_BLANK_FIELD_TYPE, PT_FIELD_TALK_LIMIT).I32(PT_M_BLANK_FIELD_LENGTH, 4);
  limit.I32(PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
  if (p.ws.Send(p.order, PT_MSG_BLANK_GET_FIELD, limit).ok) {
    const int32_t ordered = limit.GetI32(PT_SIZE_BLANK_FIELD);
    if (ordered > 0 && ordered < 2147483647 && t >= ordered) {
      p.Say("the ordered duration is reached at " + std::to_string(t) + " s");
      EndTalk();
      return;
    }
  }
  p.ws.TakeEvents();
  p.UpdateCall();
}

bool OperatorDesk::EndTalk() {
  Parts& p = *p_;
  if (p.ws.Order(p.order) == nullptr || !p.talking) {
    p.Say("no talk to end");
    return false;
  }
  p.talkTimer.stop();
  p.ws.EndTalk(p.order);
  p.ws.TakeEvents();
  p.talking = false;
  p.Say("the talk ended after " + std::to_string(p.talked) + " s");
  SaveOrder();
  RefreshOrders();
  p.UpdateCall();
  return true;
}

bool OperatorDesk::Archive() {
  return Close(OrderCommand::kArchive);
}

bool OperatorDesk::Postpone() {
  return Close(OrderCommand::kPostpone);
}

bool OperatorDesk::Annul() {
  return Close(OrderCommand::kAnnul);
}

bool OperatorDesk::Close(OrderCommand command) {
  Parts& p = *p_;
  const std::string verb(OrderCommandName(command));
  if (const std::string why = p.CommandRefusal(); !why.empty()) {
    p.Say(verb + ": " + why);
    return false;
  }
  if (p.talking) {
    p.Say(verb + ": the parties talk; F4 ends the talk first");
    return false;
  }
  p.TakeFormInput();
  const Workstation::CommandOutcome out = p.ws.Command(p.order, command);
  p.ws.TakeEvents();
  if (!out.refusal.empty()) {
    p.Say("refused: " + out.refusal);
    p.Tell(out.refusal);
  } else if (!out.done) {
    // The module told the operator its reason, if it has one.
    p.Say("the module does not " + verb + " the order");
  }
  SaveOrder();
  RefreshViews();
  return out.done;
}

bool OperatorDesk::LeaveDesk(bool ask) {
  Parts& p = *p_;
  if (p.talking) {
    if (ask && QMessageBox::question(&p.window, QStringLiteral("Workstation"),
                                     QStringLiteral("A talk is in progress. End it and close the "
                                                    "workstation?")) != QMessageBox::Yes) {
      return false;
    }
    EndTalk();
  }
  if (p.ws.Order(p.order) != nullptr && ModuleForm() != nullptr) {
    // As Esc: the form gives what it holds to the blank and lets it go; the order is saved and
    // goes back to its queue as the exchange's rule says.
    p.ws.SendBare(p.order, PT_MSG_BLANK_RELEASE_FORM);
    SaveOrder();
    p.ws.ReturnToQueue(p.order);
    p.ws.TakeEvents();
    p.Say("the order in the form is kept");
  }
  return true;
}

bool OperatorDesk::AttachCaller() {
  Parts& p = *p_;
  if (const std::string why = p.CommandRefusal(); !why.empty()) {
    p.Say("attach: " + why);
    return false;
  }
  const std::optional<OrderRow> row = p.CurrentRow();
  if (row && IsClosedStatus(row->status)) {
    p.Say("attach: the order is " + OrderStatusName(row->status));
    return false;
  }
  const OrderModel* o = p.ws.Order(p.order);
  if (const CallModel* a = p.ws.Call(o->callA); a != nullptr && a->state == 2) {
    p.Say("attach: the order's calling party is on channel " + std::to_string(a->channel));
    return false;
  }
  if (p.ws.CurrentSession() == 0) OpenSession(p.operatorId->value());
  uint32_t call = 0;
  std::string line;
  if (!p.calls.empty()) {
    const WaitingCall c = p.calls.front();
    p.calls.pop_front();
    delete p.waiting->takeItem(0);
    call = c.call;
    line = "the waiting call on channel " + std::to_string(c.channel) + " is the order's party A";
  } else {
    const int32_t channel = p.channel->value();
    call = p.ws.CallArrives(channel, p.ani->text().toStdString());
    line = "the exchange calls the calling point back on channel " + std::to_string(channel) +
           ": party A of the order";
  }
  if (SessionModel* s = p.ws.Session(p.ws.CurrentSession())) s->currentCall = call;
  const bool attached = p.ws.AttachCall(p.order, call).ok;
  // The form follows: the source sign and the fields that depend on the calling party.
  p.ws.SendBare(p.order, PT_MSG_BLANK_UPDATE_FORM_STATE);
  p.ws.TakeEvents();
  p.Say(attached ? line : "the module did not take the call as party A");
  RefreshViews();
  return attached;
}

bool OperatorDesk::OpenOrder(int64_t id) {
  Parts& p = *p_;
  if (p.talking) {
    p.Say("the current order is talking: F4 ends the talk first");
    return false;
  }
  std::optional<OrderRow> row;
  try {
    row = p.db.OrderById(id);
  } catch (const DbError& e) {
    p.Say(std::string("the exchange database failed: ") + e.what());
  }
  if (!row) return false;
  const std::string number = "order " + std::to_string(row->orderNumber);
  if (IsClosedStatus(row->status)) {
    // Read only: the module's form shows the saved state; no blank is made, nothing is written.
    if (p.ws.Order(p.order) != nullptr && ModuleForm() != nullptr && p.viewing == 0) {
      p.ws.SendBare(p.order, PT_MSG_BLANK_RELEASE_FORM);
      SaveOrder();
    }
    const std::string state = Utf8ToCp1251(row->state);
    RecordBuilder view(PT_SIZE_VIEW_BLANK_DATA + state.size());
    view.I32(PT_M_VIEW_BLANK_DATA_DATA_LENGTH, static_cast<int32_t>(state.size()));
    view.I32(PT_M_VIEW_BLANK_DATA_DATA_OFFSET, state.empty() ? 0 : PT_SIZE_VIEW_BLANK_DATA);
    view.Bytes(PT_SIZE_VIEW_BLANK_DATA, state.data(), state.size());
    if (state.empty() || p.ws.Host().Send(0, PT_MSG_VIEW_BLANK_DATA, view) != 1) {
      p.Say("the module did not show " + number);
      return false;
    }
    p.ws.TakeEvents();
    p.viewing = id;
    p.PlaceForm();
    RefreshViews();
    p.Say(number + " (" + OrderStatusName(row->status) + ") is shown for reading");
    return true;
  }
  // The order in the form goes back as Esc leaves it, and its blank is freed; the calling party
  // of the order taken stays with it while its call holds.
  uint32_t keptCall = 0;
  if (const OrderModel* before = p.ws.Order(row->hostHandle)) keptCall = before->callA;
  if (p.ws.Order(p.order) != nullptr) {
    SaveOrder();
    p.ws.FreeOrder(p.order);
    p.ws.TakeEvents();
    p.order = 0;
  }
  SendResult loaded;
  const uint32_t handle = p.ws.TakeOrder(id, p.ws.CurrentSession(), &loaded);
  if (handle == 0) {
    p.Say("the module did not load " + number + " (" + ResultCodeName(loaded.rc) + ")");
    RefreshViews();
    return false;
  }
  p.order = handle;
  p.talked = 0;
  if (const CallModel* a = p.ws.Call(keptCall); a != nullptr && a->state == 2) {
    p.ws.AttachCall(handle, keptCall);
    p.ws.TakeEvents();
  }
  RefreshViews();
  const bool shown = ShowOrder();
  if (const OrderModel* o = p.ws.Order(handle); o != nullptr && p.ws.Call(o->callA) == nullptr) {
    p.Say(number +
          " has no calling party: F5 attaches the waiting call or calls the calling "
          "point back");
  }
  return shown;
}

void OperatorDesk::RefreshViews() {
  Parts& p = *p_;
  // A waiting call the form's own menu attached to the order in hand no longer waits.
  if (const OrderModel* o = p.ws.Order(p.order)) {
    for (size_t i = p.calls.size(); i-- > 0;) {
      if (p.calls[i].call == o->callA || p.calls[i].call == o->callB) {
        p.calls.erase(p.calls.begin() + static_cast<std::ptrdiff_t>(i));
        delete p.waiting->takeItem(static_cast<int>(i));
      }
    }
  }
  RefreshOrders();
  p.UpdateCall();
  p.UpdateButtons();
  // The form's sign and enabled fields follow the order's calls and status.
  if (p.viewing == 0 && p.ws.Order(p.order) != nullptr && ModuleForm() != nullptr) {
    p.ws.SendBare(p.order, PT_MSG_BLANK_UPDATE_FORM_STATE);
    p.ws.TakeEvents();
  }
}

void OperatorDesk::SaveOrder() {
  Parts& p = *p_;
  if (p.ws.Order(p.order) == nullptr) return;
  const SendResult r = p.ws.StoreOrder(p.order);
  p.ws.TakeEvents();
  if (!r.ok) p.Say("the order's state was not saved (" + ResultCodeName(r.rc) + ")");
}

void OperatorDesk::RefreshOrders() {
  Parts& p = *p_;
  const auto queue = QueueByName(p.queue->currentText().toStdString()).value_or(Queue::kOpen);
  std::vector<OrderRow> rows;
  try {
    rows = p.db.OrdersInQueue(queue);
  } catch (const DbError& e) {
    p.Say(std::string("the exchange database failed: ") + e.what());
    return;
  }
  p.orders->setRowCount(static_cast<int>(rows.size()));
  const OrderModel* current = p.ws.Order(p.order);
  int r = 0;
  for (const OrderRow& row : rows) {
    // The order in hand is read from its blank (what it was charged so far is there before the
    // database has it); every other order as the database keeps it.
    std::string state = Utf8ToCp1251(row.state);
    if (current != nullptr && current->id == row.id && current->blank != 0) {
      if (auto live = p.ws.SavedState(p.order, nullptr)) state = *live;
    }
    const NameValueList keys(state);
    auto text = [&](const char* key) { return Cp1251ToUtf8(keys.Value(key)); };
    std::string point = text("5");
    if (!text("6").empty()) point = "(" + text("6") + ") " + point;
    if (point.empty() && row.callingPoint >= 0) {
      if (auto cp = p.db.CallingPointById(row.callingPoint)) point = cp->name;
    }
    std::string called = text("11");
    if (!text("10").empty()) called += (called.empty() ? "" : ", ") + text("10");
    // The final sum once the order has one, else what was charged so far.
    std::string sum = text("23").empty() ? text("25") : text("23");
    if (!sum.empty()) {
      char* end = nullptr;
      const double units = std::strtod(sum.c_str(), &end);
      if (end != sum.c_str() && std::isfinite(units) && std::fabs(units) < 1e14) {
        sum = MoneyText(std::llround(units * 10000.0));
      }
    }
    // Services and notes by their names in the tariff catalogue.
    std::string items;
    for (const char* key : {"16", "15"}) {
      for (const std::string& code : SplitCommaList(keys.Value(key))) {
        if (Trim(code).empty()) continue;
        std::string name = Cp1251ToUtf8(Trim(code));
        try {
          if (auto item = p.db.TariffItemByCode(Cp1251ToUtf8(UpperCase(Trim(code))))) {
            name = item->name;
            name = ItemName(item->name);
          }
        } catch (const DbError&) {
        }
        items += (items.empty() ? "" : ", ") + name;
      }
    }
    const std::string cells[7] = {std::to_string(row.orderNumber),
                                  FormatDateTime("dd.mm.yyyy hh:nn:ss", row.orderTime),
                                  point,
                                  called,
                                  OrderStatusName(row.status),
                                  sum,
                                  items};
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(Q(cells[c]));
      if (c == 0) item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(row.id));
      p.orders->setItem(r, c, item);
    }
    ++r;
  }
  p.orders->resizeColumnsToContents();
  // Each header stays readable however few rows there are.
  const QFontMetrics metrics(p.orders->horizontalHeader()->font());
  for (int c = 0; c < p.orders->columnCount(); ++c) {
    const QTableWidgetItem* header = p.orders->horizontalHeaderItem(c);
    if (header == nullptr) continue;
    const int least = metrics.horizontalAdvance(header->text()) + 24;
    if (p.orders->columnWidth(c) < least) p.orders->setColumnWidth(c, least);
  }
}

int64_t OperatorDesk::CurrentOrderId() const {
  const OrderModel* o = p_->ws.Order(p_->order);
  return o != nullptr ? o->id : 0;
}

int32_t OperatorDesk::TalkSeconds() const {
  return p_->talked;
}

bool OperatorDesk::Talking() const {
  return p_->talking;
}

std::string OperatorDesk::LastLine() const {
  return p_->lastLine;
}

bool OperatorDesk::HandleKey(uint16_t virtualKey) {
  switch (virtualKey) {
    case kVkF2:
      return TakeCall();
    case kVkF3:
      return Connect();
    case kVkF4:
      return EndTalk();
    case kVkF5:
      return AttachCaller();
    case kVkF7:
      return Annul();
    case kVkF8:
      return Archive();
    case kVkF9:
      return Postpone();
    default:
      return false;
  }
}

int RunOperatorWindow(const std::string& dbPath, const std::string& modulePath,
                      const std::string& picture, std::ostream& err) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::optional<OffscreenScreen> offscreen;
  if (!picture.empty()) {
    offscreen.emplace();
  } else if ((display == nullptr || *display == 0) && (wayland == nullptr || *wayland == 0)) {
    err << "pt-host: the operator window needs a display (DISPLAY); --picture draws it without "
           "one\n";
    return 1;
  }
  // An interrupt ends the window at once: every order is in the database as it left the form.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  ExchangeDb db = ExchangeDb::Open(dbPath);
  int argc = 1;
  char name[] = "pt-host";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Workstation"));
  OperatorDesk desk(db, modulePath);
  if (!desk.Start(err)) return 1;
  if (!picture.empty()) {
    // The window as the operator first sees it, on the first queue that holds orders.
    auto* queue = desk.Window()->findChild<QComboBox*>(QStringLiteral("queue"));
    auto* orders = desk.Window()->findChild<QTableWidget*>(QStringLiteral("orders"));
    for (int i = 0; i < queue->count() && orders->rowCount() == 0; ++i) queue->setCurrentIndex(i);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!desk.Window()->grab().save(QString::fromStdString(picture), "PNG")) {
      err << "pt-host: cannot write the picture " << picture << "\n";
      return 1;
    }
    return 0;
  }
  QApplication::setQuitOnLastWindowClosed(false);
  // Closing the workstation's window ends the program (the module's form goes with it) once the
  // desk has kept the order in the form.
  desk.onClosed = [] { QTimer::singleShot(0, qApp, &QApplication::quit); };
  return QApplication::exec();
}

}  // namespace pt::host
