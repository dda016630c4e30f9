// The module in a host that is a Qt program: it uses the host's application and leaves the
// host's own message handler and locale in place; the variables it sets for a moment come back
// as they were (unset, empty or a value).
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/host_process.h"

namespace pt {
namespace {

std::vector<QString>* gHostMessages = nullptr;

void HostHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (gHostMessages != nullptr) gHostMessages->push_back(message);
}

TEST(QtHostProcess, AQtHostKeepsItsMessageHandlerAndLocale) {
  std::vector<QString> messages;
  gHostMessages = &messages;
  const QtMessageHandler before = qInstallMessageHandler(&HostHandler);
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  ASSERT_TRUE(StartUi());
  EXPECT_FALSE(OwnsApplication());
  qWarning("while the module runs");
  StopUi();
  qWarning("after it stopped");
  EXPECT_EQ(qInstallMessageHandler(before), &HostHandler);
  gHostMessages = nullptr;
  EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("while the module runs"),
                                            QStringLiteral("after it stopped")}));
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
}

TEST(QtHostProcess, AVariableSetForAMomentComesBackAsItWas) {
  constexpr char kName[] = "PT_TEST_SCOPED_VARIABLE";
  struct Case {
    const char* before;  // nullptr: unset
  };
  for (const Case c : {Case{nullptr}, Case{""}, Case{"host value"}}) {
    SCOPED_TRACE(c.before != nullptr ? c.before : "(unset)");
    if (c.before != nullptr) {
      setenv(kName, c.before, 1);
    } else {
      unsetenv(kName);
    }
    {
      const ScopedVariable variable(kName, QByteArrayLiteral("module value"));
      EXPECT_STREQ(std::getenv(kName), "module value");
    }
    if (c.before != nullptr) {
      EXPECT_STREQ(std::getenv(kName), c.before);
    } else {
      EXPECT_EQ(std::getenv(kName), nullptr);
    }
  }
  unsetenv(kName);
}

}  // namespace
}  // namespace pt
