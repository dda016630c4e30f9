// tRMTBlank: the base of every order blank. It holds what all blank kinds share, asks the host
// about the order only when it has a host handle (Handle 0: a detached copy answering from its
// fields), and defines the virtual operations, in their fixed slot order, that commands and forms
// call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blank/blank_history.h"
#include "registry/internal_class.h"
#include "wire/record.h"

namespace pt {

class tBlankClass;
class tRMTBlank;
class tRMTCall;
class tRMTConn;
class tRMTDialAddressList;
class tRMTSession;
class tBlankView;

using CallRef = std::shared_ptr<tRMTCall>;
using ConnRef = std::shared_ptr<tRMTConn>;
using SessionRef = std::shared_ptr<tRMTSession>;
using BlankRef = std::shared_ptr<tRMTBlank>;

// Order statuses kept in FStatus.
enum BlankStatus : int32_t {
  kStatusNew = -1,
  kStatusPostponed = 1,
  kStatusInService = 2,
  kStatusArchived = 5,
  kStatusAnnulled = 6,
};

class tRMTBlank : public tInternalClass {
 public:
  // The virtual constructor's work (the blank class's Create calls it): Handle := hostHandle, the
  // fields take their initial values, FFirstOper is asked of the host (REQ_GET_PARAM 1).
  tRMTBlank(const tBlankClass& blankClass, uint32_t hostHandle, uint32_t sessionHandle,
            int64_t dbKey);
  // Lets go of the form (ReleaseForm), then frees the dial-address lists and the history. A blank
  // kind whose form reads its own fields calls ReleaseForm in its own destructor, while they live.
  ~tRMTBlank() override;

  // The class object of this blank's kind (type number, name, template ids and help).
  const tBlankClass& BlankClass() const { return *FClass; }
  // True for a blank that stands for an order of the host; false for a detached copy.
  bool HasHostHandle() const { return Handle != 0; }

  // ---- Virtual operations, in slot order ----
  virtual std::string SaveState();
  // Throws ConvertError for an invalid hour line of the history; the fields read before stay.
  virtual void LoadState(std::string_view text);
  virtual void SetForm(tBlankView* form);
  virtual bool IsFormUpdating();
  virtual std::string GetNotice();
  virtual void SetNotice(std::string_view notice);
  virtual int32_t GetDbIndex();
  virtual int32_t GetTarErrorCode();
  virtual int32_t GetTarParam();
  virtual std::string GetTarCode();
  virtual SessionRef GetSession();
  virtual int32_t GetOrderNumber();
  virtual double GetOrderTime();
  virtual double GetProcTime();
  virtual void SetProcTime(double value);
  virtual double GetExecTime();
  virtual void SetExecTime(double value);
  virtual int32_t GetHostTag();
  virtual void SetHostTag(int32_t value);
  virtual int32_t GetZakDur();
  virtual void SetZakDur(int32_t value);
  virtual int32_t GetStatus();
  virtual void SetStatus(int32_t value);
  virtual int32_t GetFirstOper();
  virtual int32_t GetLastOper();
  virtual double GetCloseTime();
  virtual double GetHostTime();
  virtual int32_t GetCurOper();
  virtual int32_t GetHostParam3();
  virtual CallRef GetSessionCall();
  virtual CallRef GetCall(char party);
  virtual ConnRef GetConnection();
  virtual bool IsShown();
  virtual std::string GetParties();
  virtual int32_t GetTalkDuration();
  virtual void SetTalkDuration(int32_t value);
  virtual int32_t GetPartyValue(char party);
  virtual void SetPartyValue(char party, int32_t value);
  virtual int32_t GetTalkLimit();
  virtual int32_t GetPartyValue2(char party);
  virtual int32_t GetSpare1();
  virtual void DoSpare1();
  virtual int32_t GetSpare2();
  virtual void DoSpare2();
  virtual int32_t GetUserValue1();
  virtual void SetUserValue1(int32_t value);
  virtual int32_t GetUserValue2();
  virtual void SetUserValue2(int32_t value);
  virtual std::string GetDestNumber();
  virtual std::string GetSourceNumber();
  // Money in 1/10000 units.
  virtual double GetCost();
  // The party's list, created empty on first use; owned by the blank.
  virtual tRMTDialAddressList* GetDialList(char party);
  // 0: the type name; 1: empty; any other index: three NUL characters.
  virtual std::string GetCaption(int32_t index);
  virtual int32_t GetExtraValue();
  virtual int32_t GetStateCode();
  virtual std::string GetPartyInfo(char party, int32_t line);
  virtual bool ReloadState();
  virtual bool RequestStore();
  // `length` holds the buffer's room on the way in and the state's length on the way out.
  virtual bool SaveToBuffer(char* buffer, int32_t& length, int32_t* resultCode);
  virtual bool LoadFromBuffer(const char* buffer, int32_t length, int32_t* resultCode);
  // The field record of MSG_BLANK_GET_FIELD / MSG_BLANK_SET_FIELD (PT_M_BLANK_FIELD_*).
  virtual bool GetField(void* record, int32_t* resultCode);
  virtual bool SetField(void* record, int32_t* resultCode);
  virtual std::string GetPrintTemplate();
  // The value of a print-template placeholder: the text, and the value record when one is given.
  // A format that does not fit the value throws ConvertError.
  virtual std::string GetTemplateValue(int32_t templateId, std::string_view name,
                                       const std::string* format, uint8_t* valueRecord);
  // (GetTemplateIds, GetTemplateHelp, Create, GetTypeId, GetTypeName, DescribeState and
  // GetTypeOption are asked of the blank class, tBlankClass.)
  virtual void RefreshForm();
  virtual void AfterCreate(bool loaded);
  virtual void OnTimer();
  virtual void UpdateFormState();
  virtual void OnCallAttached(const CallRef& call);
  virtual void OnCallDetached(const CallRef& call);
  virtual void OnCallEvent(const CallRef& call, int32_t value);
  virtual void OnCallInfo(const CallRef& call);
  virtual void OnCallState(const CallRef& call);
  // Throws for no call.
  virtual int32_t OnCallKind(const CallRef& call);
  virtual bool CanConnectCall(const CallRef& call);
  virtual bool CanProceed();
  virtual void OnDialStart();
  // Throws when the blank has no connection.
  virtual bool CheckTalkLimit();
  virtual void OnDialEnd();
  virtual void OnEvent2C();
  virtual bool CanStartTalk();
  virtual void OnTalkStart();
  virtual void OnTalkContinue(uint8_t value);
  virtual void OnTalkEnd(int32_t value, uint8_t flag);
  virtual void OnEvent17(int32_t value);
  virtual void OnCallEvent2D(const CallRef& call);
  virtual void OnValues(int32_t value, const std::vector<int32_t>& values, uint8_t flag);
  virtual bool CanAcceptCall(const CallRef& call);
  virtual void ShowHostMessage(std::string_view text);
  virtual void ShowInForm(int32_t field);
  virtual void ReleaseForm();
  virtual void SaveFormInput();
  virtual void RequestPrint();
  virtual void RequestPrintWith(int32_t value);
  virtual bool CanAttachCall(char party);
  virtual bool CanArchivate();
  virtual bool CanAnnulate();
  virtual bool CanPostpone();
  virtual bool CanExecute();
  virtual bool CanDuplicate();
  virtual bool Archivate(uint8_t flag);
  virtual bool Annulate(uint8_t flag);
  virtual bool Postpone();
  virtual bool Execute();
  virtual BlankRef Duplicate(int32_t kind);
  virtual bool CanChangeCall(char party);
  virtual bool HasCall(char party);
  virtual bool CanClose();
  virtual void TranslateNumber(const std::string& number, std::string& tariffNumber,
                               std::string& secondForm, std::string& thirdForm);
  virtual int32_t GetSpare3();
  virtual int32_t GetSpare4();
  virtual void ShowLastError();

  // ---- Non-virtual operations ----
  // FDbKey when known; else asked of the host (-1 when unanswered or detached).
  int64_t GetDbKey();
  // Session requests around work that must not interleave with the host's; errors are ignored.
  void LockSession();
  void UnlockSession();
  // Record the attachment or detachment in the history, then OnCallAttached / OnCallDetached.
  // Throw for no call.
  void AttachCall(const CallRef& call);
  void DetachCall(const CallRef& call);
  // The form is being destroyed: forget it (when it is this blank's form) without calling it.
  void FormGone(const tBlankView* form);
  // The template id of this blank's kind: type number * 100 + 1000.
  int32_t TemplateId() const;
  // Writes a refused command and its reason (FLastError, when there is one) to the module's log,
  // where a host that shows no form reads why: "Refused: COMMAND of order HANDLE: reason".
  void LogRefusal(std::string_view command) const;

  // ---- Fields ----
  uint32_t FSessionHandle;
  bool FViewOnly = false;
  tBlankView* FForm = nullptr;
  std::string FNotice;
  // One list per party letter (found without regard to case), owned.
  std::vector<std::pair<std::string, std::unique_ptr<tRMTDialAddressList>>> FDialLists;
  int64_t FDbKey;
  int32_t FUserValue1 = 0;
  int32_t FUserValue2 = 0;
  std::string FLastError;
  double FProcTime;
  double FExecTime = 0;
  int32_t FHostTag = 0;
  int32_t FStatus = kStatusNew;
  int32_t FOrderNumber = -1;
  double FOrderTime;
  tBlankHistory FHistory;
  int32_t FFirstOper;
  int32_t FLastOper = -1;
  double FCloseTime = 0;
  double FHostTime = 0;
  int32_t FZakDur = -1;
  int32_t FStateCode = -2;

 private:
  const tBlankClass* FClass;
};

}  // namespace pt
