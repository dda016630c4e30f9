#include "cli/snapshot_command.h"

#include "operator/offscreen_screen.h"

#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QTabBar>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "exchange/exchange_db.h"
#include "exchange/workstation.h"
#include "link/code_page.h"

namespace pt::host {
namespace {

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

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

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
  // A picture changes nothing: the database is only read.
  ExchangeDb db = ExchangeDb::OpenReadOnly(request.db);
  const std::optional<OrderRow> row = OrderByNumber(db, request.orderNumber);
  if (!row) {
    err << "pt-host: " << request.db << " has no order number " << request.orderNumber << "\n";
    return 1;
  }
  // No display is needed: the form is drawn offscreen at its designed size. The host's
  // application is made first so that the module works in it, as in a host with windows of its
  // own.
  const OffscreenScreen screen;
  // What the offscreen platform notes (no window masks, no raising, the runtime folder) is none
  // of the user's business: only Qt's critical messages reach stderr.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
          std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        }
      });
  struct Restore {
    QtMessageHandler handler;
    ~Restore() { qInstallMessageHandler(handler); }
  } restore{previous};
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
    // The order's saved state is shown read-only: no blank is made of it, so the module takes
    // no order into work (no history line, no tariff session) and asks the exchange nothing.
    const std::string state = Utf8ToCp1251(row->state);
    RecordBuilder view(PT_SIZE_VIEW_BLANK_DATA + state.size());
    view.I32(PT_M_VIEW_BLANK_DATA_DATA_LENGTH, static_cast<int32_t>(state.size()));
    view.I32(PT_M_VIEW_BLANK_DATA_DATA_OFFSET, state.empty() ? 0 : PT_SIZE_VIEW_BLANK_DATA);
    view.Bytes(PT_SIZE_VIEW_BLANK_DATA, state.data(), state.size());
    if (ws.Host().Send(0, PT_MSG_VIEW_BLANK_DATA, view) != 1) {
      err << "pt-host: the module did not show order " << request.orderNumber << "\n";
    } else {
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
          rc = 0;
        }
      }
      ws.Host().Send(0, PT_MSG_HIDE_FORM, nullptr);
      Settle();
    }
    ws.Stop();
  }
  return rc;
}

}  // namespace pt::host
