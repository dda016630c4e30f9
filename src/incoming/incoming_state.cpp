// The incoming blank's keys of the saved state, written after the base keys
// and read after the base has loaded its own. An open tariff service is kept
// under the "T." keys, so that a blank loaded from the state goes on with it.
#include <string>

#include "blank/blank_state.h"
#include "incoming/incoming_mtf.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/numbers.h"
#include "tariff/blank_tar_service.h"

namespace pt {
namespace {

// No memo holds more note lines than this; a saved count above it is cut so
// that a forged count cannot make the load build gigabytes of empty lines.
constexpr int32_t kMaxNoteLines = 65536;

// The open tariff service: its id, state, update period, permitted seconds, cost so far, last
// time, the duration and services of its last update; the blank's close code and the time the
// service began charging.
constexpr std::string_view kServiceIdKey = "T.Id";
constexpr std::string_view kServiceStateKey = "T.State";
constexpr std::string_view kServicePeriodKey = "T.Period";
constexpr std::string_view kServicePermittedKey = "T.Permitted";
constexpr std::string_view kServiceCostKey = "T.Cost";
constexpr std::string_view kServiceTimeKey = "T.Time";
constexpr std::string_view kServiceDurationKey = "T.Duration";
constexpr std::string_view kServiceServicesKey = "T.Services";
constexpr std::string_view kCloseCodeKey = "T.Close";
constexpr std::string_view kChargeStartKey = "T.Start";

void WriteTrimmed(NameValueList& state, std::string_view name, std::string_view value) {
  WriteStateText(state, name, TrimView(value));
}

// A key that must hold a decimal integer: anything else stops the load.
int32_t ReadRequiredInt(const NameValueList& state, std::string_view name) {
  int32_t value = 0;
  if (!TryParseInt(state.Value(name), value)) {
    std::string message = "'";
    message.append(state.Value(name))
        .append("' is not a valid integer value for key ")
        .append(name);
    throw ConvertError(message);
  }
  return value;
}

}  // namespace

std::string tIncomingMTF::SaveState() {
  // The base keys "1", "2", "3", "14" and "99.-1" are already written with the
  // same values the incoming table gives them.
  NameValueList state(tRMTBlank::SaveState());
  WriteStateInt(state, "4", FCategType);
  WriteTrimmed(state, "5", FSourcePlace);
  WriteTrimmed(state, "6", FSourceCode);
  WriteTrimmed(state, "7", FSourceOper);
  WriteTrimmed(state, "8", FSourceNOrder);
  WriteTrimmed(state, "10", FDestPhones);
  WriteTrimmed(state, "11", FDestName);
  if (FZakDur > 0) WriteStateInt(state, "14", FZakDur);
  WriteTrimmed(state, "15", FServNotes);
  WriteTrimmed(state, "16", FServices);
  if (!TrimView(FNotes).empty()) {
    NameValueList lines(FNotes);
    WriteStateInt(state, "17.Count", static_cast<int32_t>(lines.Count()));
    for (size_t i = 0; i < lines.Count(); ++i) {
      WriteStateText(state, "17." + std::to_string(i), lines.LineView(i));
    }
  }
  WriteTrimmed(state, "19", FDialledNumber);
  if (FTalkTime != 0) WriteStateDateTime(state, "20", FTalkTime);
  if (FTalkEndTime != 0) WriteStateDateTime(state, "21", FTalkEndTime);
  if (FTalkDuration > 0) WriteStateInt(state, "22", FTalkDuration);
  if (FFinalSum > 0) WriteStateMoney(state, "23", FFinalSum);
  if (FChargedSum > 0) WriteStateMoney(state, "25", FChargedSum);
  WriteStateInt(state, "30", FSourceDirValue);
  if (FTarService != nullptr && FTarService->GetState() != kTarServiceNone) {
    const tSavedTarService saved = FTarService->Saved();
    WriteStateInt(state, kServiceIdKey, saved.ServiceId);
    WriteStateInt(state, kServiceStateKey, saved.State);
    WriteStateInt(state, kServicePeriodKey, saved.UpdatePeriod);
    WriteStateInt(state, kServicePermittedKey, saved.PermittedSeconds);
    WriteStateMoney(state, kServiceCostKey, saved.Cost);
    if (saved.LastTime != 0) WriteStateDateTime(state, kServiceTimeKey, saved.LastTime);
    WriteStateInt(state, kServiceDurationKey, saved.Duration);
    WriteStateText(state, kServiceServicesKey, saved.Services);
    WriteStateInt(state, kCloseCodeKey, FCloseCode);
    if (FTarStartTime != 0) WriteStateDateTime(state, kChargeStartKey, FTarStartTime);
  }
  WriteStateInt(state, "99.0", FInWork & 0x7F);
  WriteStateInt(state, "99.-1", FStatus);
  return state.Text();
}

void tIncomingMTF::LoadState(std::string_view text) {
  tRMTBlank::LoadState(text);
  NameValueList state(text);
  FOrderNumber = ReadRequiredInt(state, "1");
  double now = Now();
  FOrderTime = ReadStateDateTime(state, "2", now);
  FProcTime = ReadStateDateTime(state, "3", now);
  FCategType = ReadRequiredInt(state, "4");
  FSourcePlace = state.Value("5");
  FSourceCode = state.Value("6");
  FSourceOper = state.Value("7");
  FSourceNOrder = state.Value("8");
  FDestPhones = state.Value("10");
  FDestName = state.Value("11");
  SetServNotes(state.Value("15"));
  SetServices(state.Value("16"));
  int32_t noteLines = std::min(ReadStateInt(state, "17.Count", 0), kMaxNoteLines);
  FNotes.clear();
  for (int32_t i = 0; i < noteLines; ++i) {
    FNotes += state.Value("17." + std::to_string(i));
    FNotes += "\r\n";
  }
  FDialledNumber = state.Value("19");
  FTalkTime = ReadStateDateTime(state, "20", 0);
  FTalkEndTime = ReadStateDateTime(state, "21", 0);
  FTalkDuration = ReadStateInt(state, "22", 0);
  FFinalSum = ReadStateMoney(state, "23", 0);
  FChargedSum = ReadStateMoney(state, "25", 0);
  FSourceDirValue = ReadStateInt(state, "30", 0);
  FInWork = static_cast<uint8_t>(ReadStateInt(state, "99.0", 0) & 0xFF);
  FStatus = ReadStateInt(state, "99.-1", 0);
  // A service the state names is taken over (by a blank that holds none): closing it later
  // charges the talk once, where a new service would charge it a second time.
  const int32_t serviceState = ReadStateInt(state, kServiceStateKey, kTarServiceNone);
  if (FTarService == nullptr && state.Has(kServiceIdKey) && serviceState >= kTarServiceOpened &&
      serviceState <= kTarServiceFixed) {
    tSavedTarService saved;
    saved.ServiceId = ReadStateInt(state, kServiceIdKey, 0);
    saved.State = static_cast<uint8_t>(serviceState);
    saved.UpdatePeriod = ReadStateInt(state, kServicePeriodKey, 0);
    saved.PermittedSeconds = ReadStateInt(state, kServicePermittedKey, 0);
    saved.Cost = ReadStateMoney(state, kServiceCostKey, 0);
    saved.LastTime = ReadStateDateTime(state, kServiceTimeKey, 0);
    saved.Duration = ReadStateInt(state, kServiceDurationKey, -1);
    saved.Services = state.Value(kServiceServicesKey);
    FTarService = std::make_shared<tBlankTarService>(*this, saved);
    FCloseCode = ReadStateInt(state, kCloseCodeKey, 0);
    FTarStartTime = ReadStateDateTime(state, kChargeStartKey, 0);
  }
}

}  // namespace pt
