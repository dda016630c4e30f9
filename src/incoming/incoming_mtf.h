// tIncomingMTF: the incoming order blank ("Входящий", blank type 3), the
// blank kind this module registers: the calling point, the called party, the
// category, notes and services, the conversation and its money; and its class.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "blank/blank_class.h"
#include "blank/rmt_blank.h"
#include "incoming/list_helpers.h"
#include "incoming/number_translator.h"
#include "support/numbers.h"
#include "tariff/service_list.h"

namespace pt {

class tIncomingBlankTarSession;
class tBlankTarService;

// The five order categories, by index.
inline constexpr int kCategoryCount = 5;
std::string_view CategoryName(int index);  // empty outside 0..4

class tIncomingMTF : public tRMTBlank {
 public:
  tIncomingMTF(uint32_t hostHandle, uint32_t sessionHandle, int64_t dbKey);
  // Lets go of the form while the blank's own fields still live; an open
  // tariff service is not closed with the tariff subsystem.
  ~tIncomingMTF() override;

  // ---- Overrides of the base blank ----
  std::string SaveState() override;
  // Throws ConvertError when "1" or "4" is missing or not an integer; the
  // fields read before the failing key keep their new values.
  void LoadState(std::string_view text) override;
  void SetZakDur(int32_t value) override;
  int32_t GetTalkDuration() override { return FTalkDuration; }
  void SetTalkDuration(int32_t value) override { FTalkDuration = value; }
  int32_t GetTalkLimit() override;
  std::string GetDestNumber() override;
  std::string GetSourceNumber() override;
  double GetCost() override;
  // The base list of the party, emptied; for 'B' filled again from the phones.
  tRMTDialAddressList* GetDialList(char party) override;
  bool SaveToBuffer(char* buffer, int32_t& length, int32_t* resultCode) override;
  bool LoadFromBuffer(const char* buffer, int32_t length, int32_t* resultCode) override;

  // ---- Operations of its own ----
  virtual void CreateTarSession();
  virtual void FreeTarSession();
  // The tariff number is the first form; all three are the trimmed number
  // without a tariff session. Translations are cached until dialling ends.
  void TranslateNumber(const std::string& number, std::string& tariffNumber,
                       std::string& secondForm, std::string& thirdForm) override;

  // ---- Tariffing and call events ----
  virtual std::string GetCalledNumber();
  virtual int32_t GetCalledChannel();
  virtual double GetTariffTime();
  virtual bool ChargeServices();
  virtual bool PayServicesOnly();
  virtual void RefreshAvailableServices();
  virtual std::unique_ptr<tBlankTarService> CreateTarService(std::string_view calledNumber,
                                                             std::string_view tariffNumber,
                                                             std::string_view services,
                                                             int32_t channel, bool flag);
  virtual void DropCall(const CallRef& call, std::shared_ptr<tBlankTarService> service);
  virtual int32_t QueryPermittedDuration(std::string_view tariffNumber, int32_t channel,
                                         double time, std::string_view services, bool flag);
  // Money; negative when no cost could be found.
  virtual Money QueryTalkCost(int32_t duration, std::string_view tariffNumber, double time,
                              int32_t channel, std::string_view services, bool flag);
  virtual int32_t ListAvailableServices(std::vector<std::string>* list);
  virtual bool SpareCheck1() { return true; }
  virtual int32_t ListAvailableNotes(std::vector<std::string>* list);
  virtual bool SpareCheck2() { return true; }

  // 0 closed, 1 query mode, 2 charging mode.
  uint8_t GetTarState() const;
  bool OpenTarSession(bool charging);
  virtual int32_t GetPermittedDuration();
  bool CreateServiceForCall();
  // False when the host did not answer the close: the service then stays with the blank, so
  // that the operation that closes it can be asked again.
  bool CloseService(int32_t duration, std::string_view services, bool abnormal);
  void SelectPartyACall();
  void UpdateTalkInfo();
  // The first form of TranslateNumber.
  std::string TariffNumberOf(std::string_view number);
  // The host's text for the blank's current tariff error.
  std::string SessionErrorText();

  void OnTimer() override;
  void OnCallAttached(const CallRef& call) override;
  void OnCallInfo(const CallRef& call) override;
  void OnCallState(const CallRef& call) override;
  bool CanConnectCall(const CallRef& call) override;
  void OnDialStart() override;
  void OnDialEnd() override;
  bool CanStartTalk() override;
  void OnTalkStart() override;
  void OnTalkContinue(uint8_t value) override;
  void OnTalkEnd(int32_t value, uint8_t flag) override;

  // ---- Order operations ----
  bool CanAttachCall(char party) override;
  bool CanArchivate() override { return true; }
  bool CanAnnulate() override { return true; }
  // Not with a talk; the reason is kept in FLastError.
  bool CanPostpone() override;
  // The readiness check: party A present, a phone to dial, a price for the order.
  bool CanExecute() override;
  bool CanDuplicate() override;
  bool CanChangeCall(char party) override;
  bool HasCall(char party) override;
  bool Archivate(uint8_t flag) override;
  bool Annulate(uint8_t flag) override;
  // May the order be annulled; `reason` says why not.
  bool CheckAnnul(std::string& reason);
  bool Postpone() override;
  bool Execute() override;
  BlankRef Duplicate(int32_t kind) override;
  void AfterCreate(bool loaded) override;
  // The calling party's call is there and connected (state 2).
  bool PartyAPresent();
  // The blank has a connection whose state is `state`.
  bool HasConnectionInState(int32_t state);

  // ---- Accessors ----
  int32_t GetCategType() const { return FCategType; }
  void SetCategType(int32_t v) { FCategType = v; }
  const std::string& GetSourceCode() const { return FSourceCode; }
  void SetSourceCode(std::string_view v) { FSourceCode = v; }
  const std::string& GetSourcePlace() const { return FSourcePlace; }
  void SetSourcePlace(std::string_view v) { FSourcePlace = v; }
  const std::string& GetSourceOper() const { return FSourceOper; }
  void SetSourceOper(std::string_view v) { FSourceOper = v; }
  const std::string& GetSourceNOrder() const { return FSourceNOrder; }
  void SetSourceNOrder(std::string_view v) { FSourceNOrder = v; }
  const std::string& GetDestPhones() const { return FDestPhones; }
  // Parses the text as a comma list and stores it written back as one;
  // FNewPhones becomes the phones the old list did not hold.
  void SetDestPhones(std::string_view text);
  const std::string& GetDestName() const { return FDestName; }
  void SetDestName(std::string_view v) { FDestName = v; }
  const std::string& GetServNotes() const { return FServNotes; }
  // Notes and services are sets: a code given twice is kept once.
  void SetServNotes(std::string_view v) { FServNotes = UniqueList(v); }
  const std::string& GetServices() const { return FServices; }
  void SetServices(std::string_view v) { FServices = UniqueList(v); }
  const std::string& GetDialledNumber() const { return FDialledNumber; }
  void SetDialledNumber(std::string_view v) { FDialledNumber = v; }
  double GetTalkTime() const { return FTalkTime; }
  void SetTalkTime(double v) { FTalkTime = v; }
  double GetTalkEndTime() const { return FTalkEndTime; }
  void SetTalkEndTime(double v) { FTalkEndTime = v; }
  uint8_t GetInWork() const { return FInWork; }
  void SetInWork(uint8_t v) { FInWork = v; }
  Money GetFinalSum() const { return FFinalSum; }
  void SetFinalSum(Money v) { FFinalSum = v; }
  Money GetChargedSum() const { return FChargedSum; }
  void SetChargedSum(Money v) { FChargedSum = v; }
  // The service notes, then the services: the services text of every tariff query.
  std::string GetAllServices() const;

  // ---- Texts and template fields ----
  // 0: the type name; 1: empty; any other index: three NUL characters.
  std::string GetCaption(int32_t index) override;
  // Lines 0 to 2 of party A (durations, calling point, operator and order there) and party B
  // (empty, the B call's number as shown, surname); other letters: empty; other lines: three NULs.
  std::string GetPartyInfo(char party, int32_t line) override;
  // The lines of the file "Incoming.fmt" in the current folder. Throws TemplateFileError.
  std::string GetPrintTemplate() override;
  // Only for the blank's own template id: the incoming placeholders, then the base ones.
  std::string GetTemplateValue(int32_t templateId, std::string_view name, const std::string* format,
                               uint8_t* valueRecord) override;

  // ---- Fields ----
  int32_t FCategType = -1;
  std::string FSourceCode;
  std::string FSourcePlace;
  std::string FSourceOper;
  std::string FSourceNOrder;
  std::string FDestPhones;
  std::string FDestName;
  std::string FServNotes;
  std::string FServices;
  std::string FNotes;
  uint8_t FInWork = 0;
  std::string FDialledNumber;
  double FTalkTime = 0;
  double FTalkEndTime = 0;
  int32_t FTalkDuration = 0;
  Money FFinalSum = 0;
  Money FChargedSum = 0;
  std::unique_ptr<tIncomingBlankTarSession> FTarSession;
  tServiceList FAvailable;
  tNumberTranslator FNumberCache;
  std::shared_ptr<tBlankTarService> FTarService;
  int32_t FCloseCode = 0;
  double FDialTime = 0;
  double FTarStartTime = 0;
  std::string FNewPhones;
  int32_t FSourceDirValue = 0;
};

class tIncomingMTFClass : public tBlankClass {
 public:
  std::shared_ptr<tRMTBlank> Create(uint32_t hostHandle, uint32_t sessionHandle,
                                    int64_t dbKey) const override;
  int32_t GetTypeId() const override { return 3; }
  const char* GetTypeName() const override;
  // The interface text of the type name.
  std::string GetTypeCaption() const override;
  // "(code)   place -> number" of a saved incoming blank; empty on any failure.
  std::string DescribeState(const char* data, int32_t length) const override;

  // ---- Texts and template fields ----
  // The base help text; for the blank's own template id followed by the incoming lines.
  std::string GetTemplateHelp(int32_t templateId) const override;
};

const tIncomingMTFClass& IncomingMTFClass();

}  // namespace pt
