// The module-level and blank host requests, one typed builder each: it builds
// exactly the request's record, sends it through CallHost and reads the host's
// out fields only on a true answer; otherwise it gives the documented default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pt {

// ---- Module level (handle 0 unless said) ----

// REQ_KEY: offers a key (code and shift-state bits) to the host. On a true
// answer the host's key code (it may change or clear it) and its "handled"
// byte; otherwise the key unchanged and not consumed.
struct HostKeyAnswer {
  bool Consumed = false;
  uint16_t KeyCode = 0;
};
HostKeyAnswer RequestHostKey(uint16_t keyCode, int32_t shiftState);

// REQ_IS_HOST_BUSY: true when the host answers nonzero; unanswered: false.
bool RequestIsHostBusy();

// REQ_GET_SESSION: the operator session's host handle; 0 when unanswered.
// The registry turns it into its session object (registry/host_objects.h).
uint32_t RequestCurrentSessionHandle();

// REQ_GET_PARAM. The host parameters the module asks for, with their defaults:
// 1 operator id (-1), 3 (-1), 4 calling point (0), 101 warning seconds (30),
// 103 dial value (-1); 111 access prefix, text ("8").
int32_t HostParamDefault(int32_t number);  // -1 for a number not listed
int32_t GetHostParamInt(int32_t number, int32_t fallback);
int32_t GetHostParamInt(int32_t number);  // with HostParamDefault
std::string GetHostParamText(int32_t number, std::string_view fallback);
std::string GetAccessPrefix();  // parameter 111, "8" when unanswered

// REQ_FORM_SHOWN, REQ_FORM_HIDDEN (no record).
bool NotifyFormShown();
bool NotifyFormHidden();

// REQ_PRINT_BLANK and REQ_PRINT_BLANK_WITH, about the blank's host handle;
// the record carries the blank's registry key (its handle for the host) and
// the template id (type id * 100 + 1000) or the caller's value.
bool RequestPrintBlank(uint32_t blankHostHandle, uint32_t blankKey, int32_t templateId);
bool RequestPrintBlankWith(uint32_t blankHostHandle, uint32_t blankKey, int32_t value);

// REQ_GET_TARIFF_ERROR_TEXT: the text of a tariff error in a database; empty
// when unanswered.
std::string RequestTariffErrorText(int32_t dbIndex, int32_t errorCode);

// ---- Blank requests (handle: the blank's host handle) ----

int32_t RequestBlankOrderNumber(uint32_t blankHandle);  // -1
double RequestBlankOrderTime(uint32_t blankHandle);     // Now()
bool RequestBlankStore(uint32_t blankHandle);
// The blank's saved state data, at most 8192 bytes; none when unanswered or
// when the answered length is negative.
std::optional<std::string> RequestBlankState(uint32_t blankHandle);
// Shows `text` (cut at a NUL and to 256 characters) to the operator.
bool RequestBlankShowMessage(uint32_t blankHandle, std::string_view text);
// The host handle of the call of party `party`; 0 when unanswered.
uint32_t RequestBlankCallHandle(uint32_t blankHandle, char party);
// The host handle of the blank's connection; 0 when unanswered.
uint32_t RequestBlankConnectionHandle(uint32_t blankHandle);
// Order operations carried out by the host: whether it did.
bool RequestBlankArchivate(uint32_t blankHandle);
bool RequestBlankAnnulate(uint32_t blankHandle);
bool RequestBlankPostpone(uint32_t blankHandle);
bool RequestBlankExecute(uint32_t blankHandle);
// The registry key of the copy the host made (it reaches the module as a new
// blank inside the request); 0 when unanswered.
uint32_t RequestBlankDuplicateKey(uint32_t blankHandle);
int32_t RequestBlankTarError(uint32_t blankHandle);     // 0
int32_t RequestBlankTarParam(uint32_t blankHandle);     // -1
std::string RequestBlankTarCode(uint32_t blankHandle);  // at most 65 characters; empty
double RequestBlankTime(uint32_t blankHandle);          // Now()
int64_t RequestBlankDbKey(uint32_t blankHandle);        // -1 (no key)

}  // namespace pt
