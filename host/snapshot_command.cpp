/*
 * Draws one page of a stored order's form into a PNG file without a display. TakeSnapshot checks
 * the page and finds the order before it starts Qt, then loads the order into the module, has the
 * form shown, selects the tab and grabs the window. OffscreenScreen has to exist before the
 * QApplication, because it sets the platform that Qt reads when the application is made.
 */
#include "snapshot_command.h"

#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QTabBar>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "exchange_db.h"
#include "workstation.h"

namespace pt::host {
namespace {

// Goes through the queues in this order and returns the first match, so an open order wins over an
// archived one with the same number.
std::optional<OrderRow> OrderByNumber(ExchangeDb& db, int32_t number) {
  for (Queue q : {Queue::kOpen, Queue::kPostponed, Queue::kArchived, Queue::kAnnulled}) {
    for (OrderRow& row : db.OrdersInQueue(q)) {
      if (row.orderNumber == number) return row;
    }
  }
  return std::nullopt;
}

// The module's editing form: the visible top-level window of the incoming order's form.
QWidget* ModuleForm() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->objectName() == QStringLiteral("fmIncomingMTF")) return w;
  }
  return nullptr;
}

// Describes one fixed screen for Qt's offscreen platform, so that size and scaling do not depend
// on the machine.
constexpr const char* kScreen =
    R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
    R"({"name": "workstation", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

// Handling an event can post new ones, so several passes are made; it does not wait for timers
// that are due later.
void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

OffscreenScreen::OffscreenScreen()
    : file_(std::filesystem::temp_directory_path() /
            ("pt-host-screen-" + std::to_string(getpid()) + ".json")) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // variable names it. The process id in its name keeps simultaneous runs apart.
  std::ofstream(file_) << kScreen;
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file_.string()).c_str(), 1);
}

OffscreenScreen::~OffscreenScreen() {
  std::error_code ignored;
  // The overload with an error code does not throw when the file cannot be removed, which matters
  // in a destructor.
  std::filesystem::remove(file_, ignored);
}

int SnapshotPageIndex(const std::string& page) {
  if (page == "main") return 0;
  if (page == "extra") return 1;
  if (page == "history") return 2;
  return -1;
}

int TakeSnapshot(const SnapshotRequest& request, std::ostream& err) {
  const int page = SnapshotPageIndex(request.page);
  if (page < 0) {
    err << "pt-host: --page is main, extra or history, not \"" << request.page << "\"\n";
    return 1;
  }
  ExchangeDb db = ExchangeDb::Open(request.db);
  const std::optional<OrderRow> row = OrderByNumber(db, request.orderNumber);
  if (!row) {
    err << "pt-host: " << request.db << " has no order number " << request.orderNumber << "\n";
    return 1;
  }
  // No display is needed: the form is drawn offscreen at its designed size. The host's
  // application is made first so that the module works in it, as in a host with windows of its
  // own.
  const OffscreenScreen screen;
  // QApplication keeps referring to argc and argv, so they are locals that outlive it.
  int argc = 1;
  char name[] = "pt-host";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Workstation"));
  int rc = 1;
  {
    Workstation ws(db, request.module);
    if (!ws.Host().Library().Loaded()) {
      err << "pt-host: cannot load the module " << request.module << ": "
          << ws.Host().Library().Error() << "\n";
      return 1;
    }
    if (!ws.Start().ok) {
      err << "pt-host: the module " << request.module << " did not start\n";
      return 1;
    }
    SendResult loaded;
    const uint32_t order = ws.LoadOrder(row->id, &loaded);
    RecordBuilder show(PT_SIZE_BLANK_VALUE);
    show.I32(PT_M_BLANK_VALUE, 0);
    if (order == 0) {
      err << "pt-host: the module did not load order " << request.orderNumber << "\n";
    } else if (!ws.Send(order, PT_MSG_BLANK_SHOW, show).ok) {
      err << "pt-host: the module did not show order " << request.orderNumber << "\n";
    } else {
      // Events run before the search so that the form can appear, and again after the tab change
      // so that the new page is laid out before it is grabbed.
      Settle();
      QWidget* form = ModuleForm();
      if (form == nullptr) {
        err << "pt-host: the module showed no form for order " << request.orderNumber << "\n";
      } else {
        if (auto* tabs = form->findChild<QTabBar*>(QStringLiteral("tbsPages"))) {
          tabs->setCurrentIndex(page);
        }
        Settle();
        const QPixmap picture = form->grab();
        if (picture.isNull() || !picture.save(QString::fromStdString(request.out), "PNG")) {
          err << "pt-host: cannot write the picture " << request.out << "\n";
        } else {
          // The only place that reports success: every earlier failure leaves the result at 1.
          rc = 0;
        }
      }
      // Also done when no picture was written; the events are handled before the order is freed
      // and the module stopped.
      ws.SendBare(order, PT_MSG_BLANK_RELEASE_FORM);
      Settle();
    }
    if (order != 0) ws.FreeOrder(order);
    ws.Stop();
  }
  return rc;
}

}  // namespace pt::host
