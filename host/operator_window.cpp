/*
 * Builds the operator's window and turns clicks, function keys and timer ticks into messages to
 * the order module. Buttons and keys call the same OperatorDesk methods, which work on the one
 * current order kept in Parts. A call normally goes through TakeCall, Connect, a TalkTick each
 * second and EndTalk; the module's answers are read from the reply records and from the
 * workstation's order, call and connection models. SaveOrder has the workstation store the order
 * and RefreshOrders reads the table back from the database, so saving comes first. Start must
 * succeed before any of this is used.
 */
#include "operator_window.h"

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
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
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "code_names.h"
#include "exchange_db.h"
#include "money_text.h"
#include "scenario_runner.h"
#include "snapshot_command.h"
#include "support/cp1251.h"
#include "support/date_format.h"
#include "support/name_value_list.h"
#include "workstation.h"

namespace pt::host {
namespace {

using nlohmann::json;

// Windows numbers the function keys in sequence from F1 = 0x70, so F7 is 0x76.
constexpr uint16_t kVkF2 = 0x71, kVkF3 = 0x72, kVkF4 = 0x73, kVkF7 = 0x76, kVkF8 = 0x77,
                   kVkF9 = 0x78;
constexpr int kContinueEvery = 30;  // seconds between talk-continue messages

QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// One call not yet taken. The deque of these and the list widget are kept in the same order, so
// the front of the deque is row 0 of the list.
struct WaitingCall {
  int32_t channel = -1;
  std::string ani;  // UTF-8
};

// The module's editing form among the application's windows.
QWidget* ModuleForm() {
  // The module's form is a Qt widget of this same application, so it can be found by its object
  // name. A hidden form is passed over, and the caller must cope with null.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->objectName() == QStringLiteral("fmIncomingMTF")) return w;
  }
  return nullptr;
}

// The button takes no focus, so a click leaves the keyboard where the operator was typing. The
// object name lets findChild reach it.
QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(b);
  return b;
}

}  // namespace

// Everything behind the desk. The runner is built from the workstation and the narration stream,
// so both must stay declared before it: members are built in declaration order and destroyed in
// reverse.
struct OperatorDesk::Parts {
  Parts(ExchangeDb& database, const std::string& module)
      : db(database), ws(database, module), runner(ws, narration, true) {}

  // Held by reference: the database must outlive the desk.
  ExchangeDb& db;
  Workstation ws;
  std::ostringstream narration;
  ScenarioRunner runner;

  QMainWindow window;
  // The widget pointers are filled by the desk's constructor. Qt's parent widgets own them, so
  // nothing here deletes them.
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
  QTimer talkTimer;

  std::deque<WaitingCall> calls;
  // Raised for each call taken and used to build the runner's names: the third call gives
  // "order3", "A3" and, once connected, "B3".
  int serial = 0;
  uint32_t order = 0;  // the current order's host handle
  // The runner's name for the current order. Empty for an order loaded from the table, which the
  // runner did not create; Connect and EndTalk refuse such an order.
  std::string orderName;
  // Seconds of the present or last talk. It keeps its value after the talk ends and goes back to 0
  // when an order is taken or loaded, or a new talk starts.
  int32_t talked = 0;
  bool talking = false;
  std::string lastLine;

  // Needs the log widget, so it can be called only after the constructor has made it.
  void Say(const std::string& line) {
    lastLine = line;
    log->appendPlainText(Q(line));
    window.statusBar()->showMessage(Q(line));
  }
  // The runner's narration of what the module was asked and answered, into the log.
  void FlushNarration() {
    // The stream is emptied at each flush so that the next one carries only new text. Trailing
    // newlines go because appendPlainText starts a paragraph of its own.
    std::string text = narration.str();
    narration.str("");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty()) log->appendPlainText(Q(text));
  }
  // Runs one scenario step given as JSON, which must hold a string under "do". The narration is
  // flushed first, so a failure's reason follows it in the log and stays as the last line said.
  bool Step(const json& step) {
    const StepOutcome o = runner.RunStep(step);
    FlushNarration();
    if (!o.ok) Say(step.at("do").get<std::string>() + ": " + o.message);
    return o.ok;
  }
  void UpdateCall() {
    const OrderModel* o = ws.Order(order);
    std::string text = "no order";
    if (o != nullptr) {
      // An order with no row in the database is shown as number 0.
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
    // FormatDateTime takes a fraction of a day, hence the division by 86400 seconds: 75 s is shown
    // as 01:15.
    talk->setText(Q(talking ? "talking " + FormatDateTime("nn:ss", talked / 86400.0)
                            : "no talk (" + std::to_string(talked) + " s)"));
  }
};

// Only builds and wires the window; the module is started later by Start, so the request handlers
// below are in place before it runs.
OperatorDesk::OperatorDesk(ExchangeDb& db, const std::string& modulePath)
    : p_(std::make_unique<Parts>(db, modulePath)) {
  Parts& p = *p_;
  p.window.setObjectName(QStringLiteral("operatorWindow"));
  p.window.setWindowTitle(QStringLiteral("pt-host operator: ") + Q(db.Path()));
  auto* central = new QWidget(&p.window);
  auto* columns = new QHBoxLayout(central);

  // Left: the orders of the database by queue.
  auto* left = new QVBoxLayout();
  auto* filter = new QHBoxLayout();
  filter->addWidget(new QLabel(QStringLiteral("Queue:"), central));
  p.queue = new QComboBox(central);
  p.queue->setObjectName(QStringLiteral("queue"));
  // RefreshOrders turns the chosen text back into a queue with QueueByName, so the items must stay
  // exact queue names. They are added before the change signal is connected, so filling the box
  // triggers no refresh.
  for (Queue q : {Queue::kOpen, Queue::kPostponed, Queue::kArchived, Queue::kAnnulled}) {
    p.queue->addItem(Q(std::string(QueueName(q))));
  }
  filter->addWidget(p.queue, 1);
  left->addLayout(filter);
  // The six columns must match, in number and order, the cells that RefreshOrders fills.
  p.orders = new QTableWidget(0, 6, central);
  p.orders->setObjectName(QStringLiteral("orders"));
  p.orders->setHorizontalHeaderLabels(
      {QStringLiteral("Number"), QStringLiteral("Time"), QStringLiteral("Calling point"),
       QStringLiteral("Called party"), QStringLiteral("Status"), QStringLiteral("Sum")});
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
  currentRows->addLayout(actions);
  right->addWidget(current);

  p.log = new QPlainTextEdit(central);
  p.log->setObjectName(QStringLiteral("log"));
  p.log->setReadOnly(true);
  // Past 5000 paragraphs the oldest drop out of the log, so a long shift does not grow it without
  // end.
  p.log->setMaximumBlockCount(5000);
  right->addWidget(p.log, 1);
  columns->addLayout(right, 0);
  p.window.setCentralWidget(central);
  p.window.resize(1240, 620);

  // The window is the context object of these connections, so they end with it and no lambda runs
  // on a desk whose window is gone.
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
    // Refused during a talk: changing the current order would leave the running timer counting
    // against another one.
    if (item == nullptr || p.talking) return;
    // The database id travels in the user data of column 0, put there by RefreshOrders; the
    // visible number is not the id.
    const int64_t id = item->data(Qt::UserRole).toLongLong();
    SendResult loaded;
    const uint32_t handle = p.ws.LoadOrder(id, &loaded);
    // Handle 0 means nothing was loaded. The previous current order then stays as it was.
    if (handle == 0) {
      p.Say("the module did not load order " + item->text().toStdString() + " (" +
            ResultCodeName(loaded.rc) + ")");
      return;
    }
    p.order = handle;
    // The runner has no name for an order loaded this way, and a stale name would send Connect and
    // EndTalk to the wrong order.
    p.orderName.clear();
    p.talked = 0;
    ShowOrder();
  });

  p.talkTimer.setInterval(1000);
  QObject::connect(&p.talkTimer, &QTimer::timeout, &p.window, [this] { TalkTick(); });

  // Function keys the form offers the workstation, handled after the module's request returns.
  p.ws.Host().On(PT_REQ_KEY, [this](uint32_t handle, uint8_t* record) {
    // The workstation answers first, and that answer stands for every key not picked out below.
    const bool answered = p_->ws.Answer(PT_REQ_KEY, handle, record);
    // The code is two bytes, low byte first: 0x71 0x00 gives 0x0071, which is F2.
    const auto key = static_cast<uint16_t>(record[PT_R_KEY_CODE] | record[PT_R_KEY_CODE + 1] << 8);
    if (key != kVkF2 && key != kVkF3 && key != kVkF4 && key != kVkF7 && key != kVkF8 &&
        key != kVkF9) {
      return answered;
    }
    record[PT_R_KEY_HANDLED] = 1;
    // A zero timer fires from the event loop, once the module's request has unwound. Calling
    // HandleKey directly would send commands such as archive into the module while it is still
    // inside its own request.
    QTimer::singleShot(0, &p_->window, [this, key] { HandleKey(key); });
    return true;
  });
  // The order leaves the form: its state goes into the database.
  p.ws.Host().On(PT_REQ_FORM_HIDDEN, [this](uint32_t handle, uint8_t* record) {
    const bool answered = p_->ws.Answer(PT_REQ_FORM_HIDDEN, handle, record);
    // Deferred for the same reason as the keys: saving sends messages to the module, which is
    // still in the middle of hiding its form.
    QTimer::singleShot(0, &p_->window, [this] {
      SaveOrder();
      RefreshOrders();
    });
    return answered;
  });
  // Gives the two labels their first text, "no order" and "no talk (0 s)".
  p.UpdateCall();
}

// The order of shutdown matters: the timer stops so that no tick reaches a closing module, the
// current order's form is released, and then the module stops. All of it happens while the window,
// the parent given to the module, still exists.
OperatorDesk::~OperatorDesk() {
  Parts& p = *p_;
  p.talkTimer.stop();
  if (p.ws.Running()) {
    if (p.order != 0) p.ws.SendBare(p.order, PT_MSG_BLANK_RELEASE_FORM);
    p.ws.Stop();
  }
}

bool OperatorDesk::Start(std::ostream& err) {
  Parts& p = *p_;
  // Checked before starting so that the loader's own error text can be reported instead of a bare
  // result code.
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
  p.Step({{"do", "session"}, {"operator", operatorId}});
  // The session number is read back from the workstation, which holds it; only the operator's id
  // comes from the argument.
  p.session->setText(Q("session " + std::to_string(p.ws.CurrentSession()) + ", operator " +
                       std::to_string(operatorId)));
}

// Only queues the call. The module hears nothing of it until TakeCall.
void OperatorDesk::CallArrives(int32_t channel, const std::string& callingNumber) {
  Parts& p = *p_;
  p.calls.push_back({channel, callingNumber});
  p.waiting->addItem(Q("channel " + std::to_string(channel) + ": " + callingNumber));
  p.Say("a call arrives on channel " + std::to_string(channel) + " from " + callingNumber);
}

// Turns the first waiting call into the current order. The result is true only when the call was
// attached and the form was shown.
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
  // An order needs a session; if none is open, one is opened for the operator chosen in the box.
  if (p.ws.CurrentSession() == 0) OpenSession(p.operatorId->value());
  const WaitingCall c = p.calls.front();
  p.calls.pop_front();
  // takeItem hands the item over to the caller, so it must be deleted here. Row 0 is the call just
  // popped from the deque.
  delete p.waiting->takeItem(0);
  // Counted up before the order is created, so a name is not used twice even when creation fails.
  ++p.serial;
  const std::string name = "order" + std::to_string(p.serial);
  const std::string callA = "A" + std::to_string(p.serial);
  p.Say("the operator takes the call on channel " + std::to_string(c.channel));
  if (!p.Step({{"do", "create"}, {"order", name}})) return false;
  p.order = p.runner.OrderNamed(name);
  p.orderName = name;
  p.talked = 0;
  // The && makes the second step depend on the first: a call that could not be made is not
  // attached. UpdateCall reads state 2 as connected.
  const bool attached = p.Step({{"do", "call"},
                                {"call", callA},
                                {"party", "A"},
                                {"ani", c.ani},
                                {"channel", c.channel},
                                {"state", 2}}) &&
                        p.Step({{"do", "attach"}, {"order", name}, {"call", callA}});
  RefreshOrders();
  p.UpdateCall();
  // ShowOrder stands first so that the form appears even when the call was not attached; with the
  // operands swapped it would be skipped.
  return ShowOrder() && attached;
}

// Puts the current order into the module's form and places that form on the screen. Taking a call
// and loading an order from the table both end here.
bool OperatorDesk::ShowOrder() {
  Parts& p = *p_;
  if (p.ws.Order(p.order) == nullptr) {
    p.Say("no current order");
    return false;
  }
  RecordBuilder show(PT_SIZE_BLANK_VALUE);
  // The value goes in as 0 and the module writes its answer over it. Both a good result and a
  // non-zero value are needed to count as shown.
  show.I32(PT_M_BLANK_VALUE, 0);
  const SendResult r = p.ws.Send(p.order, PT_MSG_BLANK_SHOW, show);
  p.ws.TakeEvents();
  if (!r.ok || show.GetI32(PT_M_BLANK_VALUE) == 0) {
    p.Say("the module did not show the order (" + ResultCodeName(r.rc) + ")");
    return false;
  }
  // The form goes beside the workstation's window where the screen has room, else where the
  // screen ends; where its content begins the module tells.
  if (QWidget* form = ModuleForm()) {
    const QScreen* screen = p.window.screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QRect frame = p.window.frameGeometry();
    // QRect's right edge is its last pixel, hence the + 1. With a window from 0 to 1239 on a
    // screen 1920 wide, a form 700 wide would end at 1940, so it is moved back to 1220 and
    // overlaps the window.
    int x = frame.right() + 1;
    if (x + form->frameGeometry().width() > room.right() + 1) {
      x = std::max(room.left(), room.right() + 1 - form->frameGeometry().width());
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A form taller than the screen is put at its top.
    const int y =
        std::clamp(frame.top(), room.top(),
                   std::max(room.top(), room.bottom() + 1 - form->frameGeometry().height()));
    form->move(x, y);
  }
  RecordBuilder origin(PT_SIZE_GET_FORM_ORIGIN);
  // Sent with handle 0, not to an order. Without an answer only the log line is lost; the order
  // still counts as shown.
  if (p.ws.Host().Send(0, PT_MSG_GET_FORM_ORIGIN, origin) == 1) {
    p.Say("the form shows the order; its content begins at (" +
          std::to_string(origin.GetI32(PT_M_GET_FORM_ORIGIN_X)) + ", " +
          std::to_string(origin.GetI32(PT_M_GET_FORM_ORIGIN_Y)) + ")");
  }
  return true;
}

bool OperatorDesk::Connect() {
  Parts& p = *p_;
  if (p.orderName.empty() || p.ws.Order(p.order) == nullptr) {
    p.Say("connect: the current order came with no call");
    return false;
  }
  // A second press during a talk must not dial again or set the counter back to 0.
  if (p.talking) return false;
  // What the operator typed is in the blank; the exchange dials the blank's number.
  if (!p.Step({{"do", "connect"},
               {"order", p.orderName},
               {"call", "B" + std::to_string(p.serial)},
               {"channel", p.channelB->value()}})) {
    p.UpdateCall();
    return false;
  }
  const OrderModel* o = p.ws.Order(p.order);
  const ConnectionModel* c = o != nullptr ? p.ws.Connection(o->connection) : nullptr;
  // A step that succeeded is not enough: the talk starts only when the order's connection exists
  // and is in state 1, the same test TalkTick uses to see whether it still holds.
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

// One second of talk, in a fixed order: the money limit, the new duration to the module, a look at
// whether the module broke the connection, then the ordered duration. A limit reached ends the
// tick through EndTalk.
void OperatorDesk::TalkTick() {
  Parts& p = *p_;
  OrderModel* o = p.ws.Order(p.order);
  // Also catches a tick that comes when no talk is running.
  if (!p.talking || o == nullptr) return;
  // The new second is counted only after the money check. If the account pays for 60 s, the tick
  // with t = 61 cuts the talk and 60 stays as the time talked. No value from MoneyLimit means no
  // such cut.
  const int32_t t = p.talked + 1;
  // The exchange cuts the talk where the account's money ends.
  if (auto paid = p.ws.MoneyLimit(p.order); paid && t > *paid) {
    p.Say("the money on the account pays for " + std::to_string(*paid) + " s: the talk is cut");
    if (ConnectionModel* c = p.ws.Connection(o->connection)) c->state = 0;
    EndTalk();
    return;
  }
  p.talked = t;
  // A field record is a fixed header followed by its data, here 4 bytes, with the offset pointing
  // just past the header.
  RecordBuilder field(PT_SIZE_BLANK_FIELD + 4);
  field.I32(PT_M_BLANK_FIELD_TYPE, PT_FIELD_TALK_DURATION).I32(PT_M_BLANK_FIELD_LENGTH, 4);
  field.I32(PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
  field.I32(PT_SIZE_BLANK_FIELD, t);
  // The duration is set before the timer message, so the blank already holds the new second when
  // the module handles the tick.
  p.ws.Send(p.order, PT_MSG_BLANK_SET_FIELD, field);
  p.ws.SendBare(p.order, PT_MSG_BLANK_TIMER);
  RecordBuilder check(PT_SIZE_BLANK_VALUE);
  // The reply is not read; a talk the module has cut shows in the connection's state below.
  p.ws.Send(p.order, PT_MSG_BLANK_CHECK_TALK_LIMIT, check);
  // Falls on seconds 30, 60, 90 and so on.
  if (t % kContinueEvery == 0) {
    RecordBuilder go(PT_SIZE_BLANK_VALUE);
    p.ws.Send(p.order, PT_MSG_BLANK_TALK_CONTINUE, go);
  }
  p.ws.TakeEvents();
  // Looked up again because the messages above may have changed the models; the pointer from the
  // start of the tick must not be relied on here.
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
    // Zero, a negative value and the largest int32 count as no limit. An ordered 180 ends the talk
    // on the tick where t is 180, whereas the money limit cuts only once it is passed.
    if (ordered > 0 && ordered < 2147483647 && t >= ordered) {
      p.Say("the ordered duration is reached at " + std::to_string(t) + " s");
      EndTalk();
      return;
    }
  }
  p.ws.TakeEvents();
  p.UpdateCall();
}

// Ends the talk of an order the runner created; one loaded from the table has no name and is
// refused. The talk is marked as over even when the step fails, and the result tells of the step
// alone.
bool OperatorDesk::EndTalk() {
  Parts& p = *p_;
  if (p.orderName.empty()) return false;
  // Stopped first so that no further second is counted while the end is being handled.
  p.talkTimer.stop();
  const bool ok = p.Step({{"do", "end"}, {"order", p.orderName}});
  p.talking = false;
  p.Say("the talk ended after " + std::to_string(p.talked) + " s");
  SaveOrder();
  RefreshOrders();
  p.UpdateCall();
  return ok;
}

namespace {

// The module's answer to "may the order ...?" and then the command itself.
bool OrderCommand(Workstation& ws, uint32_t order, int32_t check, int32_t command) {
  RecordBuilder may(PT_SIZE_BLANK_VALUE);
  if (!ws.Send(order, check, may).ok || may.GetI32(PT_M_BLANK_VALUE) == 0) return false;
  RecordBuilder run(PT_SIZE_BLANK_VALUE);
  return ws.Send(order, command, run).ok && run.GetI32(PT_M_BLANK_VALUE) != 0;
}

}  // namespace

// The talk must have ended first. The order is saved and the table reread whether or not the
// module agreed, and in that order, since the table shows what the database holds.
bool OperatorDesk::Archive() {
  Parts& p = *p_;
  if (p.talking || p.ws.Order(p.order) == nullptr) return false;
  const bool ok = OrderCommand(p.ws, p.order, PT_MSG_BLANK_CAN_ARCHIVATE, PT_MSG_BLANK_ARCHIVATE);
  p.ws.TakeEvents();
  p.Say(ok ? "the order is archived" : "the module does not archive the order");
  SaveOrder();
  RefreshOrders();
  return ok;
}

// Takes the same path as Archive with its own pair of messages.
bool OperatorDesk::Postpone() {
  Parts& p = *p_;
  if (p.talking || p.ws.Order(p.order) == nullptr) return false;
  const bool ok = OrderCommand(p.ws, p.order, PT_MSG_BLANK_CAN_POSTPONE, PT_MSG_BLANK_POSTPONE);
  p.ws.TakeEvents();
  p.Say(ok ? "the order is postponed" : "the module does not postpone the order");
  SaveOrder();
  RefreshOrders();
  return ok;
}

// False covers three cases: a running talk, no current order and the module's refusal. Only the
// refusal leaves a line in the log.
bool OperatorDesk::Annul() {
  Parts& p = *p_;
  if (p.talking || p.ws.Order(p.order) == nullptr) return false;
  const bool ok = OrderCommand(p.ws, p.order, PT_MSG_BLANK_CAN_ANNULATE, PT_MSG_BLANK_ANNULATE);
  p.ws.TakeEvents();
  p.Say(ok ? "the order is annulled" : "the module does not annul the order");
  SaveOrder();
  RefreshOrders();
  return ok;
}

// Does nothing without a current order, so callers need not check. A failure is only said in the
// log, not returned.
void OperatorDesk::SaveOrder() {
  Parts& p = *p_;
  if (p.ws.Order(p.order) == nullptr) return;
  const SendResult r = p.ws.StoreOrder(p.order);
  p.ws.TakeEvents();
  if (!r.ok) p.Say("the order's state was not saved (" + ResultCodeName(r.rc) + ")");
}

// Rebuilds the table from the database for the queue in the box. When the read fails, the rows
// already shown stay.
void OperatorDesk::RefreshOrders() {
  Parts& p = *p_;
  // A text that names no queue falls back to the open one.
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
    // NameValueList is given CP1251 while the row and the widgets use UTF-8, so the state is
    // converted on the way in and each value on the way out.
    const NameValueList keys(Utf8ToCp1251(row.state));
    auto text = [&](const char* key) { return Cp1251ToUtf8(keys.Value(key)); };
    std::string point = text("5");
    // With "495" under key 6 and "7654321" under key 5 the cell reads "(495) 7654321". The calling
    // point's name is looked up only when both are empty, and a negative id means there is none to
    // look up.
    if (!text("6").empty()) point = "(" + text("6") + ") " + point;
    if (point.empty() && row.callingPoint >= 0) {
      if (auto cp = p.db.CallingPointById(row.callingPoint)) point = cp->name;
    }
    std::string called = text("11");
    // The comma is put in only when both parts are present.
    if (!text("10").empty()) called += (called.empty() ? "" : ", ") + text("10");
    // The final sum once the order has one, else what was charged so far.
    std::string sum = text("23").empty() ? text("25") : text("23");
    if (!sum.empty()) {
      char* end = nullptr;
      const double units = std::strtod(sum.c_str(), &end);
      // Text that does not start with a number is shown as it is. The bound keeps the product
      // below 1e18, which fits the 64-bit result of llround.
      if (end != sum.c_str() && std::isfinite(units) && std::fabs(units) < 1e14) {
        // MoneyText is given ten-thousandths of a unit: 12.5 becomes 125000.
        sum = MoneyText(std::llround(units * 10000.0));
      }
    }
    const std::string cells[6] = {
        std::to_string(row.orderNumber),
        FormatDateTime("dd.mm.yyyy hh:nn:ss", row.orderTime),
        point,
        called,
        std::string(QueueName(row.queue)) + " " + std::to_string(row.status),
        sum};
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(Q(cells[c]));
      if (c == 0) item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(row.id));
      // The table takes ownership of the item and deletes the one it replaces.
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

// Answers whether the action succeeded, so false can mean a refusal as well as an unknown key. A
// key added here must also be added to the filter in the PT_REQ_KEY handler, or the form's
// requests will not reach it.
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

// The locals depend on each other: the desk uses the database and needs the application, so it is
// declared after both and destroyed before them.
int RunOperatorWindow(const std::string& dbPath, const std::string& modulePath,
                      const std::string& picture, std::ostream& err) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Declared outside the branch so that it lives as long as the application. It has to be set up
  // before QApplication is made, because Qt chooses its platform there.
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
  // QApplication keeps referring to argc and argv, so they must stay valid for as long as it
  // lives.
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
    // Each change of index runs RefreshOrders at once through the signal, so the row count is up
    // to date at the next test. Start has already filled the first queue; if all are empty, the
    // last one stays chosen.
    for (int i = 0; i < queue->count() && orders->rowCount() == 0; ++i) queue->setCurrentIndex(i);
    // Lets pending layout and paint events run before the window is grabbed.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!desk.Window()->grab().save(QString::fromStdString(picture), "PNG")) {
      err << "pt-host: cannot write the picture " << picture << "\n";
      return 1;
    }
    return 0;
  }
  // Otherwise Qt could decide to quit by itself on a window closing; here only the workstation's
  // window, watched below, ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  // Closing the workstation's window ends the program (the module's form goes with it).
  struct CloseWatch : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
      // The quit is put off to the event loop, so the window handles its close event first. The
      // event is not swallowed: the base filter lets it through.
      if (event->type() == QEvent::Close) QTimer::singleShot(0, qApp, &QApplication::quit);
      return QObject::eventFilter(watched, event);
    }
  } watch;
  desk.Window()->installEventFilter(&watch);
  const int rc = QApplication::exec();
  desk.Window()->removeEventFilter(&watch);
  return rc;
}

}  // namespace pt::host
