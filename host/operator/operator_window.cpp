#include "operator/operator_window.h"

#include <QApplication>
#include <QComboBox>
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

namespace pt::host {
namespace {

constexpr uint16_t kVkF2 = 0x71, kVkF3 = 0x72, kVkF4 = 0x73, kVkF7 = 0x76, kVkF8 = 0x77,
                   kVkF9 = 0x78;
constexpr int kContinueEvery = 30;  // seconds between talk-continue messages

QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

struct WaitingCall {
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
  QTimer talkTimer;

  std::deque<WaitingCall> calls;
  uint32_t order = 0;  // the current order's host handle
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
    connect->setEnabled(open && !talking && o != nullptr && o->callA != 0 && o->callB == 0);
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
      if (const CallModel* a = ws.Call(o->callA)) {
        text += ", A " + a->ani + " on channel " + std::to_string(a->channel);
      }
      if (const CallModel* b = ws.Call(o->callB)) {
        text += ", B on channel " + std::to_string(b->channel) +
                (b->state == 2 ? " connected" : " released");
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
  for (uint16_t key : {kVkF2, kVkF3, kVkF4, kVkF7, kVkF8, kVkF9}) {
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
  QObject::connect(p.queue, &QComboBox::currentIndexChanged, &p.window,
                   [this](int) { RefreshOrders(); });
  // An order of the table, double-clicked, becomes the current one and is shown in the form.
  QObject::connect(p.orders, &QTableWidget::cellDoubleClicked, &p.window, [this](int row, int) {
    Parts& p = *p_;
    const QTableWidgetItem* item = p.orders->item(row, 0);
    if (item == nullptr || p.talking) return;
    const int64_t id = item->data(Qt::UserRole).toLongLong();
    // The order in the form goes back as Esc leaves it, and its blank is freed.
    if (p.ws.Order(p.order) != nullptr) {
      SaveOrder();
      p.ws.FreeOrder(p.order);
      p.ws.TakeEvents();
      p.order = 0;
    }
    SendResult loaded;
    const uint32_t handle = p.ws.TakeOrder(id, p.ws.CurrentSession(), &loaded);
    if (handle == 0) {
      p.Say("the module did not load order " + item->text().toStdString() + " (" +
            ResultCodeName(loaded.rc) + ")");
      return;
    }
    p.order = handle;
    p.talked = 0;
    ShowOrder();
  });

  p.talkTimer.setInterval(1000);
  QObject::connect(&p.talkTimer, &QTimer::timeout, &p.window, [this] { TalkTick(); });

  // Function keys the form offers the workstation, handled after the module's request returns.
  p.ws.Host().On(PT_REQ_KEY, [this](uint32_t handle, uint8_t* record) {
    const bool answered = p_->ws.Answer(PT_REQ_KEY, handle, record);
    const auto key = static_cast<uint16_t>(record[PT_R_KEY_CODE] | record[PT_R_KEY_CODE + 1] << 8);
    if (key != kVkF2 && key != kVkF3 && key != kVkF4 && key != kVkF7 && key != kVkF8 &&
        key != kVkF9) {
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
      SaveOrder();
      RefreshOrders();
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
  p.calls.push_back({channel, callingNumber});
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
  const uint32_t call = p.ws.CallArrives(c.channel, c.ani);
  const bool attached = p.ws.AttachCall(order, call).ok;
  p.ws.TakeEvents();
  RefreshOrders();
  p.UpdateCall();
  return ShowOrder() && attached;
}

bool OperatorDesk::ShowOrder() {
  Parts& p = *p_;
  if (p.ws.Order(p.order) == nullptr) {
    p.Say("no current order");
    return false;
  }
  RecordBuilder show(PT_SIZE_BLANK_VALUE);
  show.I32(PT_M_BLANK_VALUE, 0);
  const SendResult r = p.ws.Send(p.order, PT_MSG_BLANK_SHOW, show);
  p.ws.TakeEvents();
  if (!r.ok || show.GetI32(PT_M_BLANK_VALUE) == 0) {
    p.Say("the module did not show the order (" + ResultCodeName(r.rc) + ")");
    return false;
  }
  // The form goes on its place in the workstation's window (the top left, above the orders),
  // so that the workstation's own controls stay in sight; where its content begins the module
  // tells.
  if (QWidget* form = ModuleForm()) {
    const QSize size = form->frameGeometry().size();
    p.formPlace->setMinimumSize(size);
    form->move(p.formPlace->mapToGlobal(QPoint(0, 0)));
  }
  RecordBuilder origin(PT_SIZE_GET_FORM_ORIGIN);
  if (p.ws.Host().Send(0, PT_MSG_GET_FORM_ORIGIN, origin) == 1) {
    p.log->appendPlainText(Q("the form's content begins at (" +
                             std::to_string(origin.GetI32(PT_M_GET_FORM_ORIGIN_X)) + ", " +
                             std::to_string(origin.GetI32(PT_M_GET_FORM_ORIGIN_Y)) + ")"));
  }
  // The form takes the keyboard: the operator types into it at once.
  if (QWidget* form = ModuleForm()) {
    form->raise();
    form->activateWindow();
  }
  const std::optional<OrderRow> row = p.CurrentRow();
  p.Say("order " + std::to_string(row ? row->orderNumber : 0) + " (" +
        OrderStatusName(row ? row->status : kStatusNew) + ") is in the form");
  return true;
}

bool OperatorDesk::Connect() {
  Parts& p = *p_;
  const OrderModel* current = p.ws.Order(p.order);
  if (current == nullptr || current->callA == 0) {
    p.Say("connect: the current order came with no call");
    return false;
  }
  if (p.talking) return false;
  if (const std::optional<OrderRow> row = p.CurrentRow(); row && IsClosedStatus(row->status)) {
    p.Say("connect: the order is " + OrderStatusName(row->status));
    return false;
  }
  // What the operator typed is in the blank; the exchange dials the blank's number.
  p.ws.ConnectCalledParty(p.order, p.channelB->value());
  p.ws.TakeEvents();
  const OrderModel* o = p.ws.Order(p.order);
  const ConnectionModel* c = o != nullptr ? p.ws.Connection(o->connection) : nullptr;
  if (c == nullptr || c->state != 1) {
    p.Say("the called party is not connected");
    p.UpdateCall();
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
  return Close(OrderCommand::kArchive, "archived");
}

bool OperatorDesk::Postpone() {
  return Close(OrderCommand::kPostpone, "postponed");
}

bool OperatorDesk::Annul() {
  return Close(OrderCommand::kAnnul, "annulled");
}

bool OperatorDesk::Close(OrderCommand command, const char* done) {
  Parts& p = *p_;
  if (p.talking || p.ws.Order(p.order) == nullptr) return false;
  const Workstation::CommandOutcome out = p.ws.Command(p.order, command);
  p.ws.TakeEvents();
  if (!out.refusal.empty()) {
    p.Say("refused: " + out.refusal);
    p.Tell(out.refusal);
  } else {
    p.Say(out.done
              ? std::string("the order is ") + done
              : "the module does not " + std::string(OrderCommandName(command)) + " the order");
  }
  SaveOrder();
  RefreshOrders();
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
  int r = 0;
  for (const OrderRow& row : rows) {
    const NameValueList keys(Utf8ToCp1251(row.state));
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
