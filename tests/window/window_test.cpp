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
#include <string>
#include <vector>

#include "forms/custom_form.h"
#include "harness.h"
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

// Runs xdotool with the arguments, pumping the main context while it works; its exit status.
int XdoTool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = -1;
  PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

}  // namespace
}  // namespace pt
