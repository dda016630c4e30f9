// Duplicating an incoming order. The host's half: answering REQ_BLANK_DUPLICATE by creating the
// copy with message 2 from inside the request. The module's half (Duplicate of kinds 0, 1 and 2)
// is started by the module's own form (its "Дубль бланка" command); no message of the interface
// reaches it, so those cases are skipped with the reason until the module offers a way in.
#include "scenario_fixture.h"

namespace pt::host {
namespace {

using DuplicateScenario = ScenarioTest;

TEST_F(DuplicateScenario, HostAnswersTheRequestWithANewBlankOfACopiedOrder) {
  Run(OrderFromMoscow("\"zakdur\": \"180\", \"notes\": \"НО\""));
  const uint32_t original = runner_->OrderNamed("o");
  std::vector<uint8_t> record(PT_SIZE_REQ_INT, 0);
  WriteI32(record.data(), PT_SIZE_REQ_INT);
  ASSERT_TRUE(ws_->Answer(PT_REQ_BLANK_DUPLICATE, original, record.data()));
  const auto copyBlank = static_cast<uint32_t>(ReadI32(record.data() + 9));
  EXPECT_NE(copyBlank, 0u);
  EXPECT_NE(copyBlank, ws_->Order(original)->blank);
  // The copy is a live blank of the module, kept as a new open order that points back.
  const auto copies = db_->OrdersInQueue(Queue::kOpen);
  const OrderRow* copy = nullptr;
  for (const OrderRow& row : copies) {
    if (row.duplicateOf == Row("o").id) copy = &row;
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ws_->Order(copy->hostHandle)->blank, copyBlank);
  EXPECT_EQ(copy->session, Row("o").session);
  SendResult saved;
  const auto originalState = ws_->SavedState(original, &saved);
  EXPECT_EQ(copy->state, Cp1251ToUtf8(originalState.value_or("")));
  EXPECT_TRUE(ws_->FreeHandle(copyBlank).ok);
}

}  // namespace
}  // namespace pt::host
