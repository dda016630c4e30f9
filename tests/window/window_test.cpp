// The module's windows on a real X server (run under xvfb-run with the xcb platform): a host that
// only pumps the GLib main context drives the form, keys typed into the window reach the module,
// and the host's window message turns the form's pages.
#include <glib.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include "exchange/exchange_db.h"
#include "exchange/workstation.h"
#include "fixtures/history_lines.h"
#include "forms/custom_form.h"
#include "link/harness.h"
#include "operator/operator_window.h"
#include "platform/app_window.h"
#include "scenario/scenario_runner.h"
#include "support/cp1251.h"
#include "support/message_dialog.h"
#include "support/name_value_list.h"
#include "ui/application.h"
#include "ui/list_chooser.h"
#include "ui/message_form.h"
#include "ui/window_messages.h"

extern char** environ;

namespace pt {
namespace {

using Clock = std::chrono::steady_clock;

// Pumps the thread's GLib main context until `done` or the time runs out, as a plain host does
// while it is idle.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (done()) return true;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(2000);
  }
  return done();
}

// Starts xdotool with the arguments; its process id, 0 when it could not start.
pid_t StartXdoTool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

// Runs xdotool with the arguments, pumping the main context while it works; its exit status.
int XdoTool(std::vector<std::string> args) {
  const pid_t pid = StartXdoTool(std::move(args));
  if (pid == 0) return -1;
  int status = -1;
  PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A field of the module's incoming form by its name; null when the form is not shown.
QLineEdit* FormField(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->objectName() == QStringLiteral("fmIncomingMTF")) {
      return w->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
  }
  return nullptr;
}

// Takes keys back with BackSpace, one at a time and each seen to land, until `field` shows `good`;
// false when it cannot (the field lost more than it was given).
bool RubOutTo(QLineEdit* field, const QString& good) {
  for (int i = 0; i < 16; ++i) {
    const QString now = field->text();
    if (now == good) return true;
    if (now.size() <= good.size()) return false;
    if (XdoTool({"key", "BackSpace"}) != 0) return false;
    PumpUntil([&] { return field->text().size() < now.size(); }, 1500);
  }
  return field->text() == good;
}

// Types `text` into `field` key by key, each key waited for in the field before the next. A key
// lost, late or turned into another under load (xdotool maps a spare key code for each Cyrillic
// letter while the window may still read the old map) is seen at once: what is wrong is taken back
// and the letter typed again.
bool TypeInto(QLineEdit* field, const QString& text) {
  if (field == nullptr) return false;
  // The keys go where the focus is: the field must have it first (a Tab before moves it there).
  if (!PumpUntil([&] { return field->hasFocus(); }, 5000)) return false;
  field->clear();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QString good = text.left(i);
    const QString typed = text.left(i + 1);
    bool done = false;
    for (int attempt = 0; attempt < 6 && !done; ++attempt) {
      if (!RubOutTo(field, good)) return false;
      if (XdoTool({"type", QString(text[i]).toStdString()}) != 0) return false;
      done = PumpUntil([&] { return field->text() == typed; }, 1500);
    }
    if (!done) return false;
  }
  return RubOutTo(field, text);  // a late key of the last letter
}

// Keys typed step by step, each step's keys sent once the windows show what the step waits for.
// A timer checks and sends, so the script goes on inside the modal loops of the list chooser and
// the module's questions, where the test's own code waits for the loop to end.
class KeyScript {
 public:
  struct Step {
    const char* what;
    std::function<bool()> ready;
    std::vector<std::string> keys;  // xdotool's words
  };
  explicit KeyScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  ~KeyScript() { Reap(true); }
  KeyScript(const KeyScript&) = delete;
  KeyScript& operator=(const KeyScript&) = delete;

  // Sends every step and waits until `done` holds; false when the ceiling passes first.
  bool Run(const std::function<bool()>& done, int ms = 60000) {
    timer_.start(10);
    const bool ok = PumpUntil([&] { return next_ == steps_.size() && Reap(false) && done(); }, ms);
    timer_.stop();
    return ok;
  }
  // The step that did not go out (or the last one sent) for the failure message.
  std::string Where() const {
    return next_ < steps_.size() ? std::string("waiting to send: ") + steps_[next_].what
                                 : std::string("all sent");
  }

 private:
  // True once no xdotool runs (`wait`: after it ended).
  bool Reap(bool wait) {
    if (running_ == 0) return true;
    int status = 0;
    if (waitpid(running_, &status, wait ? 0 : WNOHANG) != running_) return false;
    running_ = 0;
    return true;
  }
  void Tick() {
    if (!Reap(false) || next_ >= steps_.size() || !steps_[next_].ready()) return;
    running_ = StartXdoTool(steps_[next_].keys);
    if (running_ != 0) ++next_;
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  pid_t running_ = 0;
  QTimer timer_;
};

TEST(Window, AHostThatPumpsGLibDrivesTheForm) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  host::Harness host;
  ASSERT_EQ(host.Initialize(), 1);
  const uint32_t blank = host.CreateBlank(100, 0);
  ASSERT_NE(blank, 0u);
  host::RecordBuilder show(PT_SIZE_BLANK_VALUE);
  show.I32(PT_M_BLANK_VALUE, 0);
  ASSERT_EQ(host.Send(blank, PT_MSG_BLANK_SHOW, show), 1);
  const uint32_t window = static_cast<uint32_t>(show.GetI32(PT_M_BLANK_VALUE));
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(PumpUntil([&] { return !host.RequestsWith(PT_REQ_FORM_SHOWN).empty(); }));

  host.ClearRequests();
  ASSERT_EQ(XdoTool({"windowfocus", "--sync", std::to_string(window)}), 0);
  ASSERT_EQ(XdoTool({"key", "F5"}), 0);
  ASSERT_TRUE(PumpUntil([&] { return host.RequestsWith(PT_REQ_KEY).size() >= 2; }));
  for (const auto* offer : host.RequestsWith(PT_REQ_KEY)) {
    EXPECT_EQ(host::ReadI32(offer->record.data() + PT_R_KEY_CODE) & 0xFFFF, 0x74);
  }
  // Esc lets the blank go: the form hides and the host hears of it.
  ASSERT_EQ(XdoTool({"key", "Escape"}), 0);
  ASSERT_TRUE(PumpUntil([&] { return !host.RequestsWith(PT_REQ_FORM_HIDDEN).empty(); }));
  EXPECT_TRUE(host.FreeObject(blank));
  EXPECT_EQ(host.Finalize(), 1);
}

// A whole incoming order typed into the module's real form on the SQLite reference host, after
// party A's call was attached: the code with two settlements (the chooser opens and Enter takes
// the first), the operator and order
// number, the surname completed from the directory, the duration and a service marked in the
// chooser. The state the host saves holds what was typed.
TEST(Window, AWholeOrderTypedIntoTheForm) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pt_window_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  setenv("PT_HOST_EXE", (dir / "pt-host").c_str(), 1);
  std::string state;
  {
    host::ExchangeDb db = host::ExchangeDb::Create((dir / "exchange.db").string());
    db.CreateSample();
    host::Workstation ws(db, host::ModuleLibrary::DefaultModulePath());
    ASSERT_TRUE(ws.Start().ok);
    std::ostringstream narration;
    host::ScenarioRunner runner(ws, narration, false);
    const auto setUp = nlohmann::json::parse(R"({"steps": [
        {"do": "session", "operator": 17},
        {"do": "create", "order": "order"},
        {"do": "call", "call": "A", "party": "A", "ani": "4957654321", "channel": 5, "state": 2},
        {"do": "attach", "order": "order", "call": "A"}]})");
    const host::RunSummary prepared = runner.Run(setUp, "set-up");
    ASSERT_FALSE(prepared.broken) << prepared.error << narration.str();
    const uint32_t order = runner.OrderNamed("order");

    host::RecordBuilder show(PT_SIZE_BLANK_VALUE);
    show.I32(PT_M_BLANK_VALUE, 0);
    ASSERT_TRUE(ws.Send(order, PT_MSG_BLANK_SHOW, show).ok);
    const uint32_t window = static_cast<uint32_t>(show.GetI32(PT_M_BLANK_VALUE));
    ASSERT_NE(window, 0u);
    ASSERT_EQ(XdoTool({"windowfocus", "--sync", std::to_string(window)}), 0);
    // The keys a chooser takes go in the same xdotool call as the key that opens it: the chooser
    // is modal, and this host pumps its main context only between xdotool runs.
    // Every field is typed key by key and checked (TypeInto): a key lost under load is typed
    // again, never waited for.
    struct Key {
      std::vector<std::string> keys;  // xdotool's words, or empty to type `text` into `field`
      const char* field;
      QString text;
    };
    const std::vector<Key> keys = {
        {{"key", "ctrl+a"}, nullptr, {}},  // the code party A brought
        {{}, "edSourceCode", QStringLiteral("4822")},
        {{"key", "--delay", "400", "Tab", "Return"}, nullptr, {}},  // ТВЕРЬ of the two
        {{"key", "Tab"}, nullptr, {}},                              // the place as it is
        {{}, "edSourceOper", QStringLiteral("12")},                 // the operator there
        {{"key", "Tab"}, nullptr, {}},
        {{}, "edSourceNOrder", QStringLiteral("345")},  // the order number there
        {{"key", "Tab", "Tab"}, nullptr, {}},           // no phones: on to the surname
        {{}, "edDestName", QStringLiteral("ИВАНОВ ИВАН")},
        {{"key", "Tab", "Tab", "Tab"}, nullptr, {}},        // completed; date, time
        {{"type", "--delay", "40", "00300"}, nullptr, {}},  // 3 minutes
        {{"key", "Tab", "Tab"}, nullptr, {}},               // the notes; the services
        {{"key", "--delay", "400", "space", "space", "Return"}, nullptr, {}},
    };
    for (const Key& k : keys) {
      if (k.field != nullptr) {
        ASSERT_TRUE(TypeInto(FormField(k.field), k.text)) << k.field;
      } else {
        ASSERT_EQ(XdoTool(k.keys), 0) << k.keys.back();
      }
    }
    ASSERT_EQ(XdoTool({"key", "Escape"}), 0);
    PumpUntil([] { return false; }, 300);  // the form lets the order go
    const auto save = nlohmann::json::parse(R"({"steps": [{"do": "save", "order": "order"}]})");
    const host::RunSummary saved = runner.Run(save, "save");
    ASSERT_FALSE(saved.broken) << saved.error << narration.str();
    state = Utf8ToCp1251(db.OrderById(ws.Order(order)->id)->state);
    ASSERT_TRUE(ws.Stop().ok);
  }
  unsetenv("PT_HOST_EXE");
  std::filesystem::remove_all(dir);

  const NameValueList fields(state);
  EXPECT_EQ(fields.Value("6"), "4822") << Cp1251ToUtf8(state);
  EXPECT_EQ(fields.Value("5"), Utf8ToCp1251("ТВЕРЬ"));
  EXPECT_EQ(fields.Value("7"), "12");
  EXPECT_EQ(fields.Value("8"), "345");
  EXPECT_EQ(fields.Value("11"), Utf8ToCp1251("ИВАНОВ ИВАН ПЕТРОВИЧ"));
  EXPECT_EQ(fields.Value("10"), "3123456");
  EXPECT_EQ(fields.Value("14"), "180");
  EXPECT_EQ(fields.Value("16"), Utf8ToCp1251("УВЕД")) << "the first service, marked in the chooser";
}

// Another client's top-level window (the host's application window), mapped; destroyed with it.
class ForeignWindow {
 public:
  ForeignWindow() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 640, 480, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection_, window_);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  ~ForeignWindow() { xcb_disconnect(connection_); }
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  xcb_window_t Id() const { return window_; }
  // The WM_TRANSIENT_FOR of a window as the X server has it; XCB_NONE when it has none.
  xcb_window_t TransientFor(xcb_window_t window) const {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t owner = XCB_NONE;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 4) {
      owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    }
    free(reply);
    return owner;
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_ = XCB_NONE;
};

// The host gives PT_Initialize its application window: the form the host shows is transient for
// it. With no window (0) or one that does not exist, the form stands alone.
TEST(Window, TheFormIsTransientForTheHostsWindow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ForeignWindow hostWindow;
  ASSERT_NE(hostWindow.Id(), static_cast<xcb_window_t>(XCB_NONE));
  struct Case {
    const char* name;
    uintptr_t appHandle;
    xcb_window_t owner;
  };
  const Case cases[] = {
      {"the host's window", hostWindow.Id(), hostWindow.Id()},
      {"no window", 0, XCB_NONE},
      {"a window that does not exist", hostWindow.Id() + 1000, XCB_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Harness host;
    int32_t rc = -1;
    ASSERT_EQ(host.Initialize(&rc, c.appHandle), 1);
    const uint32_t blank = host.CreateBlank(100, 0);
    ASSERT_NE(blank, 0u);
    host::RecordBuilder show(PT_SIZE_BLANK_VALUE);
    show.I32(PT_M_BLANK_VALUE, 0);
    ASSERT_EQ(host.Send(blank, PT_MSG_BLANK_SHOW, show), 1);
    const auto form = static_cast<xcb_window_t>(show.GetI32(PT_M_BLANK_VALUE));
    ASSERT_TRUE(PumpUntil([&] { return !host.RequestsWith(PT_REQ_FORM_SHOWN).empty(); }));
    // The module sets the property before it maps the form.
    EXPECT_EQ(hostWindow.TransientFor(form), c.owner);
    EXPECT_TRUE(host.FreeObject(blank));
    EXPECT_EQ(host.Finalize(), 1);
  }
}

// The message dialogs and the list chooser, as the form, are transient for the host's window.
TEST(Window, TheDialogsAndTheChooserAreTransientForTheHostsWindow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ForeignWindow hostWindow;
  int argc = 1;
  char name[] = "window_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  SetApplicationHandle(hostWindow.Id());
  ASSERT_TRUE(StartUi());
  {
    TfmCustomMTF form;
    std::unique_ptr<TMessageForm> dialog =
        BuildMessageDialog("?", MsgDlgType::kWarning, kMbOK | kMbCancel, 10, 2);
    TShowListForm chooser;
    for (QWidget* window : std::initializer_list<QWidget*>{&form, dialog.get(), &chooser}) {
      SCOPED_TRACE(window->objectName().toStdString());
      window->show();
      EXPECT_EQ(hostWindow.TransientFor(static_cast<xcb_window_t>(window->winId())),
                hostWindow.Id());
      window->hide();
    }
  }
  StopUi();
  SetApplicationHandle(0);
}

TEST(Window, TheHostsPageMessageArrivesAsAClientMessage) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  int argc = 1;
  char name[] = "window_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  InstallWindowMessageFilter();
  {
    TfmCustomMTF form;
    form.show();
    const auto window = static_cast<xcb_window_t>(form.winId());
    ASSERT_TRUE(PumpUntil([&] { return form.isVisible(); }));
    ASSERT_EQ(form.CurrentPage(), 0);

    // Another client (the host) sends the message to the form's window.
    xcb_connection_t* peer = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(peer), 0);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        peer,
        xcb_intern_atom(peer, 0, static_cast<uint16_t>(std::strlen(kWindowMessageAtom)),
                        kWindowMessageAtom),
        nullptr);
    ASSERT_NE(atom, nullptr);
    auto send = [&](uint32_t wParam) {
      xcb_client_message_event_t event;
      std::memset(&event, 0, sizeof event);
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = window;
      event.type = atom->atom;
      event.data.data32[0] = kWmNextPage;
      event.data.data32[1] = wParam;
      xcb_send_event(peer, 0, window, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&event));
      xcb_flush(peer);
    };
    send(0);
    EXPECT_TRUE(PumpUntil([&] { return form.CurrentPage() == 1; }));
    send(1);
    send(1);
    EXPECT_TRUE(PumpUntil([&] { return form.CurrentPage() == 2; })) << "back twice wraps";
    std::free(atom);
    xcb_disconnect(peer);
  }
  RemoveWindowMessageFilter();
}

// One whole order worked through the operator's workstation window: a call arrives and is taken
// (a new order with the call attached as A, shown in the module's form), the operator types the
// order into the form and lets it go (the host saves it), the called party is connected and the
// talk timer runs; in the form F4 ends the talk and F8 archives the order, both keys handled by
// the workstation through its key requests. The database keeps the archived, talked order and the
// window's archive queue lists it.
TEST(Window, AWholeOrderWorkedThroughTheOperatorWindow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pt_operator_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  setenv("PT_HOST_EXE", (dir / "pt-host").c_str(), 1);
  int argc = 1;
  char name[] = "window_test";
  char* argv[] = {name, nullptr};
  std::optional<host::OrderRow> row;
  int talked = 0;
  int archivedRows = -1;
  std::string listedNumber;
  {
    host::ExchangeDb db = host::ExchangeDb::Create((dir / "exchange.db").string());
    db.CreateSample();
    QApplication app(argc, argv);
    host::OperatorDesk desk(db, host::ModuleLibrary::DefaultModulePath());
    std::ostringstream err;
    ASSERT_TRUE(desk.Start(err)) << err.str();
    QMainWindow* window = desk.Window();
    auto click = [&](const char* button) {
      auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
      ASSERT_NE(b, nullptr) << button;
      b->click();
    };
    auto form = [] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == QStringLiteral("fmIncomingMTF")) return w;
      }
      return static_cast<QWidget*>(nullptr);
    };
    click("btnSession");
    window->findChild<QLineEdit*>(QStringLiteral("ani"))->setText(QStringLiteral("4957654321"));
    click("btnArrive");
    click("btnTake");
    const int64_t id = desk.CurrentOrderId();
    ASSERT_NE(id, 0) << desk.LastLine();
    ASSERT_TRUE(PumpUntil([&] { return form() != nullptr; })) << desk.LastLine();
    EXPECT_EQ(form()->windowHandle()->transientParent(), window->windowHandle())
        << "the module's form belongs to the workstation's window";
    const std::string formWindow = std::to_string(form()->winId());
    ASSERT_EQ(XdoTool({"windowfocus", "--sync", formWindow}), 0);
    ASSERT_EQ(XdoTool({"key", "ctrl+a"}), 0);
    ASSERT_TRUE(TypeInto(FormField("edSourceCode"), QStringLiteral("4822")));
    ASSERT_EQ(XdoTool({"key", "--delay", "400", "Tab", "Return"}), 0);
    ASSERT_EQ(XdoTool({"key", "Tab"}), 0);
    ASSERT_TRUE(TypeInto(FormField("edSourceOper"), QStringLiteral("12")));
    ASSERT_EQ(XdoTool({"key", "Tab"}), 0);
    ASSERT_TRUE(TypeInto(FormField("edSourceNOrder"), QStringLiteral("345")));
    ASSERT_EQ(XdoTool({"key", "Tab", "Tab"}), 0);
    ASSERT_TRUE(TypeInto(FormField("edDestName"), QStringLiteral("ИВАНОВ ИВАН")))
        << (QApplication::focusWidget() != nullptr
                ? QApplication::focusWidget()->objectName().toStdString()
                : std::string("no focus"));
    ASSERT_EQ(XdoTool({"key", "Tab", "Tab", "Tab"}), 0);
    ASSERT_EQ(XdoTool({"type", "--delay", "40", "00300"}), 0);
    ASSERT_EQ(XdoTool({"key", "Escape"}), 0);
    ASSERT_TRUE(PumpUntil([&] {
      auto saved = db.OrderById(id);
      return saved && saved->state.find("11=") != std::string::npos;
    })) << "the order is saved when it leaves the form";

    click("btnConnect");
    ASSERT_TRUE(desk.Talking()) << desk.LastLine();
    ASSERT_TRUE(PumpUntil([&] { return desk.TalkSeconds() >= 2; }, 8000)) << "the talk timer runs";
    click("btnShow");
    ASSERT_TRUE(PumpUntil([&] { return form() != nullptr; }));
    ASSERT_EQ(XdoTool({"windowfocus", "--sync", std::to_string(form()->winId())}), 0);
    ASSERT_EQ(XdoTool({"key", "F4"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return !desk.Talking(); })) << desk.LastLine();
    talked = desk.TalkSeconds();
    ASSERT_EQ(XdoTool({"key", "F8"}), 0);
    PumpUntil([&] {
      auto r = db.OrderById(id);
      return r && r->queue == host::Queue::kArchived;
    });
    row = db.OrderById(id);
    auto* queue = window->findChild<QComboBox*>(QStringLiteral("queue"));
    queue->setCurrentIndex(queue->findText(QStringLiteral("archived")));
    auto* orders = window->findChild<QTableWidget*>(QStringLiteral("orders"));
    archivedRows = orders->rowCount();
    if (archivedRows > 0) listedNumber = orders->item(0, 0)->text().toStdString();
    ASSERT_EQ(XdoTool({"key", "Escape"}), 0);
    PumpUntil([] { return false; }, 300);
  }
  unsetenv("PT_HOST_EXE");
  std::filesystem::remove_all(dir);

  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->queue, host::Queue::kArchived);
  EXPECT_EQ(archivedRows, 1);
  EXPECT_EQ(listedNumber, std::to_string(row->orderNumber));
  EXPECT_GE(talked, 2);
  const NameValueList fields(Utf8ToCp1251(row->state));
  EXPECT_EQ(fields.Value("6"), "4822") << row->state;
  EXPECT_EQ(fields.Value("11"), Utf8ToCp1251("ИВАНОВ ИВАН ПЕТРОВИЧ"));
  EXPECT_EQ(fields.Value("10"), "3123456");
  EXPECT_EQ(fields.Value("22"), std::to_string(talked)) << "the talk the timer counted";
}

// The workstation's window drives an order with its own function keys: F2 takes the call, the
// phones are typed into the form (which has the keyboard as soon as it shows), F3 connects, F4
// ends the talk and F8 archives; Esc in the form then leaves the archived order where it is, and
// F8 again is refused with its reason in a message box in front of the form: the talk is paid
// once. A second order is left in the form and the window closed: what the form holds is in the
// database.
TEST(Window, TheWorkstationsKeysWorkAnOrderAndItsMoneyOnce) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pt_operator_keys_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  setenv("PT_HOST_EXE", (dir / "pt-host").c_str(), 1);
  int argc = 1;
  char name[] = "window_test";
  char* argv[] = {name, nullptr};
  int64_t before = 0, after = 0, perMinute = 0;
  std::optional<host::OrderRow> first, second;
  bool refusalShown = false;
  {
    host::ExchangeDb db = host::ExchangeDb::Create((dir / "exchange.db").string());
    db.CreateSample();
    db.Db().Exec("UPDATE prices SET night_price = day_price");
    constexpr int32_t kMoscow = 1;
    before = db.CallingPointById(kMoscow)->balance;
    QApplication app(argc, argv);
    host::OperatorDesk desk(db, host::ModuleLibrary::DefaultModulePath());
    std::ostringstream err;
    ASSERT_TRUE(desk.Start(err)) << err.str();
    QMainWindow* window = desk.Window();
    auto form = [] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == QStringLiteral("fmIncomingMTF")) return w;
      }
      return static_cast<QWidget*>(nullptr);
    };
    auto button = [&](const char* name) {
      return window->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    // A key pressed in the workstation's own window.
    auto key = [&](const char* k) {
      ASSERT_EQ(XdoTool({"windowfocus", "--sync", std::to_string(window->winId())}), 0);
      ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == window; }));
      ASSERT_EQ(XdoTool({"key", k}), 0);
    };
    auto phonesTyped = [&](const char* phones) {
      ASSERT_TRUE(PumpUntil([&] { return form() != nullptr; })) << desk.LastLine();
      ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == form(); }))
          << "the form takes the keyboard when it shows";
      auto* field = form()->findChild<QLineEdit*>(QStringLiteral("edDestPhones"));
      ASSERT_NE(field, nullptr);
      field->setFocus();
      ASSERT_TRUE(PumpUntil([&] { return field->hasFocus(); }));
      ASSERT_TRUE(TypeInto(field, QString::fromLatin1(phones)));
    };
    EXPECT_FALSE(button("btnArchive")->isEnabled()) << "no order yet";
    EXPECT_FALSE(button("btnEnd")->isEnabled()) << "no talk";
    desk.OpenSession(17);
    desk.CallArrives(5, "4957654321");
    ASSERT_TRUE(button("btnTake")->isEnabled());
    key("F2");
    ASSERT_TRUE(PumpUntil([&] { return desk.CurrentOrderId() != 0; })) << desk.LastLine();
    const int64_t id = desk.CurrentOrderId();
    phonesTyped("3123456");
    ASSERT_EQ(XdoTool({"key", "Escape"}), 0);
    ASSERT_TRUE(PumpUntil([&] {
      auto saved = db.OrderById(id);
      return form() == nullptr && saved && saved->state.find("10=3123456") != std::string::npos;
    })) << "the order is saved when it leaves the form";
    EXPECT_EQ(db.OrderById(id)->queue, host::Queue::kOpen);

    key("F3");
    ASSERT_TRUE(PumpUntil([&] { return desk.Talking(); })) << desk.LastLine();
    ASSERT_TRUE(PumpUntil([&] { return desk.TalkSeconds() >= 2; }, 8000)) << "the talk timer runs";
    EXPECT_FALSE(button("btnArchive")->isEnabled()) << "not while the parties talk";
    key("F4");
    ASSERT_TRUE(PumpUntil([&] { return !desk.Talking(); })) << desk.LastLine();
    key("F8");
    ASSERT_TRUE(PumpUntil([&] {
      auto r = db.OrderById(id);
      return r && r->queue == host::Queue::kArchived;
    })) << desk.LastLine();
    after = db.CallingPointById(kMoscow)->balance;
    EXPECT_FALSE(button("btnArchive")->isEnabled()) << "an archived order is closed";

    // Esc in the form leaves the archived order archived.
    ASSERT_TRUE(desk.ShowOrder());
    ASSERT_TRUE(PumpUntil([&] { return form() != nullptr; }));
    ASSERT_EQ(XdoTool({"windowfocus", "--sync", std::to_string(form()->winId())}), 0);
    ASSERT_EQ(XdoTool({"key", "Escape"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return form() == nullptr; }));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(db.OrderById(id)->queue, host::Queue::kArchived);

    // F8 once more: refused, and the operator is told why.
    key("F8");
    ASSERT_TRUE(PumpUntil([&] {
      auto* box = QApplication::activeModalWidget();
      return box != nullptr && box->objectName() == QStringLiteral("operatorMessage");
    })) << desk.LastLine();
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    refusalShown = box->text().contains(QStringLiteral("archived already"));
    box->accept();
    first = db.OrderById(id);
    EXPECT_EQ(db.CallingPointById(kMoscow)->balance, after);

    // A second call: its order stays in the form while the window closes.
    desk.CallArrives(6, "4957654322");
    key("F2");
    ASSERT_TRUE(
        PumpUntil([&] { return desk.CurrentOrderId() != id && desk.CurrentOrderId() != 0; }));
    const int64_t open = desk.CurrentOrderId();
    phonesTyped("3123457");
    window->close();
    second = db.OrderById(open);
    auto rule = db.TranslationFor(kMoscow, "3123456");
    ASSERT_TRUE(rule.has_value());
    perMinute =
        db.PriceFor(kMoscow, rule->tariff + std::string("3123456").substr(rule->prefix.size()))
            ->dayPerMinute;
  }
  unsetenv("PT_HOST_EXE");
  std::filesystem::remove_all(dir);

  EXPECT_TRUE(refusalShown);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->queue, host::Queue::kArchived);
  EXPECT_EQ(before - after, perMinute) << "one started minute, paid once";
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(second->state.find("10=3123457"), std::string::npos) << second->state;
  EXPECT_EQ(second->queue, host::Queue::kOpen);
}

// The module's editing form when it is shown; null otherwise.
QWidget* ShownForm() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->objectName() == QStringLiteral("fmIncomingMTF")) return w;
  }
  return nullptr;
}

// The list chooser while it is open.
QWidget* OpenChooser() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->objectName() == QStringLiteral("ShowListForm")) return w;
  }
  return nullptr;
}

// xdotool's words that put the pointer on the middle of a widget.
std::vector<std::string> PointerTo(const QWidget* w, const QPoint& local) {
  const QPoint at = w->mapToGlobal(local);
  // No --sync: xdotool would wait for ever when the pointer is there already.
  return {"mousemove", std::to_string(at.x()), std::to_string(at.y())};
}

// The module's log files under the host's folder, read together.
std::string ModuleLog(const std::filesystem::path& dir) {
  std::string log;
  if (!std::filesystem::exists(dir / "Logs")) return log;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "Logs")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    log += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return log;
}

// A shift at the operator's workstation, typed as an operator types and synchronised on what the
// windows show. Order 1 comes with a call (F2), gets its phone, leaves the form and comes back by
// the Form button clicked with the mouse; a note is marked in the list chooser while the pointer
// rests over the workstation's window (the form stays, and the next key reaches it); F9 postpones
// it. Order 2 comes with a second call and is archived with End confirmed by Space: the window
// follows (the table, the buttons, the protocol) and the form's menu no longer archives. Order 1
// is taken back from its queue by a double click, without a caller: F3 says so, F5 attaches the
// waiting call, F3 connects, F4 ends the talk, F8 archives. Order 2 is looked at from the archive
// queue: nothing of it is written. The workstation is closed and started again on the same
// database: the orders are there as they were left, and no object of the module is left behind.
TEST(Window, AShiftAtTheOperatorWindow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pt_shift_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  setenv("PT_HOST_EXE", (dir / "pt-host").c_str(), 1);
  const std::string dbPath = (dir / "exchange.db").string();
  {
    host::ExchangeDb db = host::ExchangeDb::Create(dbPath);
    db.CreateSample();
    db.Db().Exec("UPDATE prices SET night_price = day_price");
  }
  int argc = 1;
  char name[] = "window_test";
  char* argv[] = {name, nullptr};
  int64_t first = 0, second = 0;
  int32_t talked = 0;
  std::string secondArchived;  // order 2's saved state once archived
  std::string protocol;
  {
    host::ExchangeDb db = host::ExchangeDb::Open(dbPath);
    QApplication app(argc, argv);
    host::OperatorDesk desk(db, host::ModuleLibrary::DefaultModulePath());
    std::ostringstream err;
    ASSERT_TRUE(desk.Start(err)) << err.str();
    QMainWindow* window = desk.Window();
    auto* queue = window->findChild<QComboBox*>(QStringLiteral("queue"));
    auto* orders = window->findChild<QTableWidget*>(QStringLiteral("orders"));
    auto* callLabel = window->findChild<QLabel*>(QStringLiteral("call"));
    auto* log = window->findChild<QPlainTextEdit*>(QStringLiteral("log"));
    auto button = [&](const char* n) {
      return window->findChild<QPushButton*>(QString::fromLatin1(n));
    };
    auto formActive = [] {
      return ShownForm() != nullptr && QApplication::activeWindow() == ShownForm();
    };
    auto queueOf = [&](int64_t id) {
      auto r = db.OrderById(id);
      return r ? r->queue : host::Queue::kOpen;
    };
    // A key in the workstation's own window.
    auto deskKey = [&](const char* k) {
      ASSERT_EQ(XdoTool({"windowfocus", "--sync", std::to_string(window->winId())}), 0);
      ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == window; }, 30000));
      ASSERT_EQ(XdoTool({"key", k}), 0);
    };
    // A key in the form, once the form has the keyboard.
    auto formKey = [&](const char* k) {
      ASSERT_TRUE(PumpUntil(formActive, 30000)) << desk.LastLine();
      ASSERT_EQ(XdoTool({"key", k}), 0);
    };
    auto phonesTyped = [&](const char* phones) {
      ASSERT_TRUE(PumpUntil(formActive, 30000)) << desk.LastLine();
      auto* field = ShownForm()->findChild<QLineEdit*>(QStringLiteral("edDestPhones"));
      ASSERT_NE(field, nullptr);
      field->setFocus();
      ASSERT_TRUE(PumpUntil([&] { return field->hasFocus(); }, 30000));
      ASSERT_TRUE(TypeInto(field, QString::fromLatin1(phones)));
    };
    // The row of an order in the table, double-clicked with the mouse.
    auto doubleClick = [&](const char* queueName, int64_t id) {
      queue->setCurrentIndex(queue->findText(QString::fromLatin1(queueName)));
      const int number = db.OrderById(id)->orderNumber;
      QTableWidgetItem* item = nullptr;
      for (int r = 0; r < orders->rowCount(); ++r) {
        if (orders->item(r, 0)->text() == QString::number(number)) item = orders->item(r, 0);
      }
      ASSERT_NE(item, nullptr) << "order " << number << " in the " << queueName << " queue";
      orders->scrollToItem(item);
      ASSERT_EQ(XdoTool(PointerTo(orders->viewport(), orders->visualItemRect(item).center())), 0);
      ASSERT_EQ(XdoTool({"click", "--repeat", "2", "--delay", "80", "1"}), 0);
    };

    // Order 1: a call taken with F2, its phone typed; Esc keeps it.
    desk.OpenSession(17);
    desk.CallArrives(5, "4957654321");
    deskKey("F2");
    ASSERT_TRUE(PumpUntil([&] { return desk.CurrentOrderId() != 0; }, 30000)) << desk.LastLine();
    first = desk.CurrentOrderId();
    phonesTyped("3123456");
    formKey("Escape");
    ASSERT_TRUE(PumpUntil(
        [&] {
          auto r = db.OrderById(first);
          return ShownForm() == nullptr && r && r->state.find("10=3123456") != std::string::npos;
        },
        30000));

    // The Form button, clicked; the pointer stays over the workstation's window while a service
    // note is marked in the chooser. The form stays, and the key after the chooser reaches it.
    QPushButton* show = button("btnShow");
    ASSERT_EQ(XdoTool(PointerTo(show, show->rect().center())), 0);
    ASSERT_EQ(XdoTool({"click", "1"}), 0);
    ASSERT_TRUE(PumpUntil(formActive, 30000)) << desk.LastLine();
    auto* notes = ShownForm()->findChild<QListWidget*>(QStringLiteral("lbxSLNotes"));
    auto* services = ShownForm()->findChild<QListWidget*>(QStringLiteral("lbxServices"));
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(services, nullptr);
    notes->setFocus();
    bool vanished = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { vanished = vanished || !ShownForm(); });
    watch.start(5);
    KeyScript marking({
        {"Space opens the chooser",
         [&] { return formActive() && notes->hasFocus(); },
         {"key", "space"}},
        {"Space marks the first note",
         [&] { return OpenChooser() != nullptr && QApplication::activeWindow() == OpenChooser(); },
         {"key", "space"}},
        {"Enter takes it",
         [&] {
           QWidget* c = OpenChooser();
           auto* list =
               c != nullptr ? c->findChild<QListWidget*>(QStringLiteral("clbItems")) : nullptr;
           return list != nullptr && list->count() > 0 &&
                  list->item(0)->checkState() == Qt::Checked;
         },
         {"key", "Return"}},
        {"Tab moves on in the form",
         [&] { return OpenChooser() == nullptr && notes->count() == 1 && formActive(); },
         {"key", "Tab"}},
    });
    ASSERT_TRUE(marking.Run([&] { return services->hasFocus(); }))
        << marking.Where() << "; the form " << (ShownForm() ? "shows" : "is gone")
        << ", the active window: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                         : std::string("none"));
    watch.stop();
    EXPECT_FALSE(vanished) << "the form stays while the chooser is used";

    // A free note typed into the memo; the order leaves the form and comes back by the Form
    // button: the memo holds the note as typed (no line added), and more text follows on its line.
    auto* pages = ShownForm()->findChild<QTabBar*>(QStringLiteral("tbsPages"));
    auto* memo = ShownForm()->findChild<QPlainTextEdit*>(QStringLiteral("mmNotes"));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(memo, nullptr);
    auto typeNote = [&](const char* text, const QString& after) {
      pages->setCurrentIndex(1);
      ASSERT_TRUE(PumpUntil([&] { return memo->isVisible(); }, 30000));
      memo->setFocus();
      memo->moveCursor(QTextCursor::End);
      ASSERT_TRUE(PumpUntil([&] { return memo->hasFocus() && formActive(); }, 30000));
      ASSERT_EQ(XdoTool({"type", "--delay", "40", text}), 0);
      ASSERT_TRUE(PumpUntil([&] { return memo->toPlainText() == after; }, 30000))
          << memo->toPlainText().toStdString();
    };
    auto formAgain = [&] {
      formKey("Escape");
      ASSERT_TRUE(PumpUntil([] { return ShownForm() == nullptr; }, 30000));
      ASSERT_EQ(XdoTool(PointerTo(show, show->rect().center())), 0);
      ASSERT_EQ(XdoTool({"click", "1"}), 0);
      ASSERT_TRUE(PumpUntil(formActive, 30000)) << desk.LastLine();
    };
    typeNote("call back", QStringLiteral("call back"));
    formAgain();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("call back")) << "the note as it was saved";
    typeNote(" soon", QStringLiteral("call back soon"));
    formAgain();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("call back soon"));

    // F9 in the form postpones order 1; Esc lets it go.
    formKey("F9");
    ASSERT_TRUE(PumpUntil([&] { return queueOf(first) == host::Queue::kPostponed; }, 30000))
        << desk.LastLine();
    formKey("Escape");
    ASSERT_TRUE(PumpUntil([] { return ShownForm() == nullptr; }, 30000));

    // Order 2: archived from the form with End, confirmed with Space.
    desk.CallArrives(6, "4957654322");
    deskKey("F2");
    ASSERT_TRUE(PumpUntil([&] { return desk.CurrentOrderId() != first; }, 30000));
    second = desk.CurrentOrderId();
    phonesTyped("3123457");
    // Every page of the form by keys: F6 forward, Shift+F6 back (the host's page message).
    auto* tabs = ShownForm()->findChild<QTabBar*>(QStringLiteral("tbsPages"));
    for (const auto& [k, page] : std::vector<std::pair<const char*, int>>{
             {"F6", 1}, {"F6", 2}, {"shift+F6", 1}, {"shift+F6", 0}}) {
      formKey(k);
      ASSERT_TRUE(PumpUntil([&] { return tabs->currentIndex() == page; }, 30000)) << k;
    }
    QAction* archiveItem = ShownForm()->findChild<QAction*>(QStringLiteral("miArchivate"));
    ASSERT_NE(archiveItem, nullptr);
    KeyScript archiving({
        {"End asks", formActive, {"key", "End"}},
        {"Space confirms",
         [] {
           QWidget* m = QApplication::activeModalWidget();
           return m != nullptr && m->findChild<QLabel*>(QStringLiteral("Message")) != nullptr &&
                  QApplication::activeWindow() == m;
         },
         {"key", "space"}},
    });
    ASSERT_TRUE(archiving.Run([&] {
      return queueOf(second) == host::Queue::kArchived && !archiveItem->isVisible() &&
             !button("btnArchive")->isEnabled() && log->toPlainText().contains("is archived");
    })) << archiving.Where()
        << "; " << desk.LastLine();
    EXPECT_FALSE(archiveItem->isEnabled()) << "a closed order's menu archives nothing more";
    for (int r = 0; r < orders->rowCount(); ++r) {
      EXPECT_NE(orders->item(r, 0)->text().toLongLong(), db.OrderById(second)->orderNumber)
          << "the open queue no longer lists the archived order";
    }
    secondArchived = db.OrderById(second)->state;
    formKey("Escape");
    ASSERT_TRUE(PumpUntil([] { return ShownForm() == nullptr; }, 30000));

    // Order 1 taken back by a double click: no caller yet; F5 attaches the waiting call.
    doubleClick("postponed", first);
    ASSERT_TRUE(PumpUntil([&] { return desk.CurrentOrderId() == first && formActive(); }, 30000))
        << desk.LastLine();
    EXPECT_EQ(queueOf(first), host::Queue::kOpen);
    EXPECT_TRUE(callLabel->text().contains(QStringLiteral("no calling party")))
        << callLabel->text().toStdString();
    formKey("F3");
    ASSERT_TRUE(PumpUntil(
        [&] { return desk.LastLine().find("no calling party") != std::string::npos; }, 30000))
        << desk.LastLine();
    desk.CallArrives(8, "4957654321");
    formKey("F5");
    ASSERT_TRUE(PumpUntil(
        [&] { return callLabel->text().contains(QStringLiteral("A 4957654321 on channel 8")); },
        30000))
        << desk.LastLine();
    formKey("F3");
    ASSERT_TRUE(PumpUntil([&] { return desk.Talking(); }, 30000)) << desk.LastLine();
    ASSERT_TRUE(PumpUntil([&] { return desk.TalkSeconds() >= 2; }, 30000));
    formKey("F4");
    ASSERT_TRUE(PumpUntil([&] { return !desk.Talking(); }, 30000)) << desk.LastLine();
    talked = desk.TalkSeconds();
    formKey("F8");
    ASSERT_TRUE(PumpUntil([&] { return queueOf(first) == host::Queue::kArchived; }, 30000))
        << desk.LastLine();
    formKey("Escape");
    ASSERT_TRUE(PumpUntil([] { return ShownForm() == nullptr; }, 30000));

    // Order 2 looked at: shown read-only, nothing written.
    const std::string before = db.OrderById(second)->state;
    doubleClick("archived", second);
    ASSERT_TRUE(PumpUntil(
        [&] {
          QWidget* f = ShownForm();
          auto* number =
              f != nullptr ? f->findChild<QLabel*>(QStringLiteral("lblNOrder")) : nullptr;
          return number != nullptr &&
                 number->text() == QString::number(db.OrderById(second)->orderNumber);
        },
        30000))
        << desk.LastLine();
    EXPECT_FALSE(ShownForm()->findChild<QWidget*>(QStringLiteral("tsMainFields"))->isEnabled());
    formKey("Escape");
    ASSERT_TRUE(PumpUntil([] { return ShownForm() == nullptr; }, 30000));
    EXPECT_EQ(db.OrderById(second)->state, before) << "looking at a closed order writes nothing";
    protocol = log->toPlainText().toStdString();
    window->close();
  }
  // The workstation again, on the same database: the orders as they were left.
  std::optional<host::OrderRow> one, two;
  {
    host::ExchangeDb db = host::ExchangeDb::Open(dbPath);
    QApplication app(argc, argv);
    host::OperatorDesk desk(db, host::ModuleLibrary::DefaultModulePath());
    std::ostringstream err;
    ASSERT_TRUE(desk.Start(err)) << err.str();
    ASSERT_TRUE(desk.OpenOrder(first));
    ASSERT_TRUE(PumpUntil([] { return ShownForm() != nullptr; }, 30000)) << desk.LastLine();
    desk.Window()->close();
    one = db.OrderById(first);
    two = db.OrderById(second);
  }
  const std::string moduleLog = Cp1251ToUtf8(ModuleLog(dir));
  unsetenv("PT_HOST_EXE");
  std::filesystem::remove_all(dir);

  ASSERT_TRUE(one.has_value());
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(one->queue, host::Queue::kArchived);
  EXPECT_EQ(two->queue, host::Queue::kArchived);
  const NameValueList a(Utf8ToCp1251(one->state));
  EXPECT_EQ(a.Value("10"), "3123456") << one->state;
  EXPECT_EQ(a.Value("22"), std::to_string(talked)) << "the talk after the order came back";
  EXPECT_EQ(a.Value("17.Count"), "1") << one->state;
  EXPECT_EQ(a.Value("17.0"), "call back soon");
  EXPECT_FALSE(a.Value("15").empty()) << "the note marked in the chooser";
  EXPECT_FALSE(a.Value("23").empty()) << "the talk is paid";
  EXPECT_EQ(HistoryLines(one->state, "Отложен"), 1u) << one->state;
  EXPECT_EQ(HistoryLines(one->state, "Архивирован"), 1u) << one->state;
  EXPECT_EQ(two->state, secondArchived) << "order 2 as it was archived";
  EXPECT_EQ(HistoryLines(two->state, "Архивирован"), 1u) << two->state;
  EXPECT_EQ(HistoryLines(two->state, "Взят оператором"), 0u) << "looking writes no line";
  EXPECT_NE(protocol.find("is archived"), std::string::npos) << protocol;
  EXPECT_EQ(moduleLog.find("Зависших объектов"), std::string::npos) << moduleLog;
}

}  // namespace
}  // namespace pt
