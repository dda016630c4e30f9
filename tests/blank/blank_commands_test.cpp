// HandleBlankCommand against a blank that notes every operation it is asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blank/blank_test_support.h"
#include "fixtures/fake_host.h"
#include "forms/custom_form.h"
#include "module/blank_factory.h"
#include "module/descriptor.h"
#include "module/router.h"
#include "registry/dial_address.h"
#include "registry/rmt_call.h"
#include "wire/record.h"

namespace pt {
namespace {

using fake::FakeHost;

// Prints the handle in decimal, which is why a call sent as 0x21 appears as 33 in the expected
// notes.
std::string Name(const CallRef& call) {
  return call == nullptr ? "none" : std::to_string(call->Handle);
}

// Notes each operation with its arguments; answers `answer` to every Boolean question.
class SpyBlank : public tRMTBlank {
 public:
  using tRMTBlank::tRMTBlank;
  // Entries stay in call order, so a test can see that a question came before its operation.
  void Note(std::string s) { calls.push_back(std::move(s)); }

  // Sets the length to the 3 bytes it needs even when the buffer is too small and nothing is
  // copied. The returned Boolean comes from answer alone, whatever the room.
  bool SaveToBuffer(char* buffer, int32_t& length, int32_t*) override {
    Note("SaveToBuffer " + std::to_string(length));
    if (length >= 3) std::memcpy(buffer, "1=2", 3);
    length = 3;
    return answer;
  }
  // The comma operator notes the call first and then yields the answer; the one-line overrides
  // below use the same form.
  bool CanClose() override { return Note("CanClose"), answer; }
  bool CanChangeCall(char p) override { return Note(std::string("CanChangeCall ") + p), answer; }
  bool HasCall(char p) override { return Note(std::string("HasCall ") + p), answer; }
  // Each output gets a prefix of its own, so a text written to the wrong field of the record is
  // noticed.
  void TranslateNumber(const std::string& n, std::string& t, std::string& s,
                       std::string& third) override {
    Note("TranslateNumber " + n);
    t = "T" + n;
    s = "S" + n;
    third = "3" + n;
  }
  void UpdateFormState() override { Note("UpdateFormState"); }
  void RefreshForm() override { Note("RefreshForm"); }
  void OnTimer() override { Note("OnTimer"); }
  void OnEvent17(int32_t v) override { Note("OnEvent17 " + std::to_string(v)); }
  void OnCallAttached(const CallRef& c) override { Note("OnCallAttached " + Name(c)); }
  void OnCallDetached(const CallRef& c) override { Note("OnCallDetached " + Name(c)); }
  void OnCallEvent(const CallRef& c, int32_t v) override {
    Note("OnCallEvent " + Name(c) + " " + std::to_string(v));
  }
  void OnCallInfo(const CallRef& c) override { Note("OnCallInfo " + Name(c)); }
  void OnCallState(const CallRef& c) override { Note("OnCallState " + Name(c)); }
  // Returns 5, which differs from the 0x21 the table puts at offset 9. The table expects 0x21
  // there afterwards, so this value must not end up in that field.
  int32_t OnCallKind(const CallRef& c) override { return Note("OnCallKind " + Name(c)), 5; }
  bool CanConnectCall(const CallRef& c) override {
    return Note("CanConnectCall " + Name(c)), answer;
  }
  // Hands on the base class's list after the note, so the record is filled from real list data and
  // not from a canned answer.
  tRMTDialAddressList* GetDialList(char p) override {
    Note(std::string("GetDialList ") + p);
    return tRMTBlank::GetDialList(p);
  }
  bool CanProceed() override { return Note("CanProceed"), answer; }
  void OnDialStart() override { Note("OnDialStart"); }
  bool CheckTalkLimit() override { return Note("CheckTalkLimit"), answer; }
  void OnDialEnd() override { Note("OnDialEnd"); }
  bool CanStartTalk() override { return Note("CanStartTalk"), answer; }
  void OnTalkStart() override { Note("OnTalkStart"); }
  // The argument is a single byte: the table sends 0x1FF and expects 255, its low byte.
  void OnTalkContinue(uint8_t b) override { Note("OnTalkContinue " + std::to_string(b)); }
  void OnTalkEnd(int32_t v, uint8_t b) override {
    Note("OnTalkEnd " + std::to_string(v) + " " + std::to_string(b));
  }
  // Runs the base code after the note because tests look at its effects, the window handle written
  // back and the form's visibility.
  void ShowInForm(int32_t f) override {
    Note("ShowInForm " + std::to_string(f));
    tRMTBlank::ShowInForm(f);
  }
  void ReleaseForm() override {
    Note("ReleaseForm");
    tRMTBlank::ReleaseForm();
  }
  // Returns 120 characters, more than the 100 the table expects back, so the cut is exercised.
  std::string GetCaption(int32_t i) override {
    return Note("GetCaption " + std::to_string(i)), std::string(120, 'c');
  }
  std::string GetPartyInfo(char p, int32_t line) override {
    return Note(std::string("GetPartyInfo ") + p + " " + std::to_string(line)), "info";
  }
  void OnEvent2C() override { Note("OnEvent2C"); }
  void OnCallEvent2D(const CallRef& c) override { Note("OnCallEvent2D " + Name(c)); }
  int32_t GetExtraValue() override { return Note("GetExtraValue"), 77; }
  bool CanArchivate() override { return Note("CanArchivate"), answer; }
  bool CanAnnulate() override { return Note("CanAnnulate"), answer; }
  bool CanPostpone() override { return Note("CanPostpone"), answer; }
  // Returns true whatever answer holds, as do Annulate and Postpone. A refusal seen in a test
  // therefore comes from the matching question and not from the operation.
  bool Archivate(uint8_t f) override { return Note("Archivate " + std::to_string(f)), true; }
  bool Annulate(uint8_t f) override { return Note("Annulate " + std::to_string(f)), true; }
  bool Postpone() override { return Note("Postpone"), true; }
  // Puts a comma behind each value: v 4, the values 10, -20 and 30, and b 9 give "OnValues 4
  // [10,-20,30,] 9".
  void OnValues(int32_t v, const std::vector<int32_t>& values, uint8_t b) override {
    std::string s = "OnValues " + std::to_string(v) + " [";
    for (int32_t x : values) s += std::to_string(x) + ",";
    Note(s + "] " + std::to_string(b));
  }
  // Negative, so the table also covers a sign passing through the record.
  int32_t GetStateCode() override { return Note("GetStateCode"), -2; }
  bool CanAcceptCall(const CallRef& c) override { return Note("CanAcceptCall " + Name(c)), answer; }

  // One switch for the Boolean questions. The refusal test sets it to false before it sends a
  // command.
  bool answer = true;
  std::vector<std::string> calls;
};

// Makes CreateBlank produce a SpyBlank once the fixture has put this class into the module
// descriptor.
class SpyClass : public tBlankClass {
 public:
  std::shared_ptr<tRMTBlank> Create(uint32_t h, uint32_t s, int64_t key) const override {
    return std::make_shared<SpyBlank>(*this, h, s, key);
  }
  int32_t GetTypeId() const override { return 3; }
  const char* GetTypeName() const override { return "spy"; }
  std::string DescribeState(const char*, int32_t) const override { return {}; }
};

// Gives each test a spy blank registered with a fake host and a new form in the module descriptor.
// Commands go through Send, which addresses the blank by its registry key, and the tests then
// compare the spy's notes and the bytes of the record.
class BlankCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ModuleDescriptor().BlankClass = &spyClass_;
    // The descriptor outlives a single test, so its form is moved aside here and put back in
    // TearDown; a test may then show, hide or drop the replacement.
    savedForm_ = std::move(ModuleDescriptor().Form);
    ModuleDescriptor().Form = std::make_unique<TfmCustomMTF>();
    // The cast gives null if the factory made something other than a spy. The assertion below is
    // fatal, and a fatal failure in SetUp keeps the test body from running.
    blank_ =
        std::dynamic_pointer_cast<SpyBlank>(CreateBlank(host_.registry, 0x44, 0, 1, 0, nullptr, 0));
    ASSERT_NE(blank_, nullptr);
    key_ = host_.registry.BlankKey(blank_.get());
  }
  void TearDown() override {
    // Lets go of the fixture's reference before the next line replaces the form the blank may have
    // been shown in.
    blank_.reset();
    ModuleDescriptor().Form = std::move(savedForm_);
  }
  // Sends a command through the router, as the host does.
  int32_t Send(int32_t code, std::vector<uint8_t>* record, bool& success) {
    // Starts at -1, so a result code that the router does not write comes back as -1.
    int32_t rc = -1;
    success = RouteMessage(key_, code, record != nullptr ? record->data() : nullptr, &rc);
    return rc;
  }

  SpyClass spyClass_;
  FakeHost host_;
  std::unique_ptr<tModuleFormView> savedForm_;
  std::shared_ptr<SpyBlank> blank_;
  uint32_t key_ = 0;
};

// A zero-filled record of `size` bytes (none for 0).
std::vector<uint8_t> Record(size_t size) {
  // Size is set to the full length, which makes the record well formed until a test overwrites
  // that field. With size 0 the vector stays empty and the callers pass null to the router
  // instead.
  std::vector<uint8_t> r(size, 0);
  if (size >= 4) StoreU32(r.data(), static_cast<uint32_t>(size));
  return r;
}

// Puts a length-prefixed text at `offset`.
void ShortString(std::vector<uint8_t>& r, size_t offset, std::string_view s) {
  // The length takes one byte, so the text may have at most 255 characters, and the record needs
  // size + 1 bytes from the offset on. Neither is checked here.
  r[offset] = static_cast<uint8_t>(s.size());
  std::memcpy(r.data() + offset + 1, s.data(), s.size());
}
std::string ShortStringAt(const std::vector<uint8_t>& r, size_t offset) {
  // Trusts the length byte and looks for no terminator, so the record must hold that many bytes
  // behind it.
  return std::string(reinterpret_cast<const char*>(r.data() + offset + 1), r[offset]);
}

// One row of the command table. fill prepares the record, calls is the exact sequence of notes
// expected, and check looks at the record afterwards; check is not run for a row without a record.
struct CommandCase {
  int32_t code;
  size_t size;  // 0: no record
  std::function<void(std::vector<uint8_t>&)> fill;
  std::vector<std::string> calls;
  std::function<void(const std::vector<uint8_t>&)> check;
};

// Every command calls its one operation with the arguments of its record and writes back its
// answer; the Boolean answers are written as int32 1 at +9.
TEST_F(BlankCommands, EachCommandCallsItsOperation) {
  auto none = [](std::vector<uint8_t>&) {};
  auto noCheck = [](const std::vector<uint8_t>&) {};
  // Offset 9 is the first byte behind the header. A party letter stored this way occupies byte 9,
  // with zeros in the three bytes after it, because the int32 is little-endian.
  auto at9 = [](int32_t v) { return [v](std::vector<uint8_t>& r) { StoreI32(r.data() + 9, v); }; };
  auto expect9 = [](int32_t v) {
    return [v](const std::vector<uint8_t>& r) { EXPECT_EQ(LoadI32(r.data() + 9), v); };
  };
  const CommandCase cases[] = {
      {PT_MSG_BLANK_SAVE,
       20,
       at9(7),
       {"SaveToBuffer 7"},
       [](const std::vector<uint8_t>& r) {
         // The room of 7 sent in is all that lies behind offset 13 in 20 bytes. The same field now
         // holds the 3 bytes used.
         EXPECT_EQ(LoadI32(r.data() + 9), 3);
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 13), 3), "1=2");
       }},
      {PT_MSG_BLANK_CAN_CLOSE, 13, none, {"CanClose"}, expect9(1)},
      {PT_MSG_BLANK_CAN_CHANGE_CALL, 13, at9('B'), {"CanChangeCall B"}, expect9(1)},
      {PT_MSG_BLANK_HAS_CALL, 13, at9('A'), {"HasCall A"}, expect9(1)},
      {PT_MSG_BLANK_TRANSLATE_NUMBER,
       204,
       [](std::vector<uint8_t>& r) { ShortString(r, 9, "8495"); },
       {"TranslateNumber 8495"},
       [](const std::vector<uint8_t>& r) {
         // The texts lie 65 bytes apart: the input at 9, the third output at 74 and the first
         // output at 139. The second output, S8495, is not looked for.
         EXPECT_EQ(ShortStringAt(r, 74), "38495");
         EXPECT_EQ(ShortStringAt(r, 139), "T8495");
       }},
      {PT_MSG_BLANK_UPDATE_FORM_STATE, 0, none, {"UpdateFormState"}, noCheck},
      {PT_MSG_BLANK_REFRESH_FORM, 0, none, {"RefreshForm"}, noCheck},
      {PT_MSG_BLANK_TIMER, 0, none, {"OnTimer"}, noCheck},
      {PT_MSG_BLANK_EVENT17, 13, at9(-4), {"OnEvent17 -4"}, noCheck},
      {PT_MSG_BLANK_ATTACH_CALL, 13, at9(0x21), {"OnCallAttached 33"}, noCheck},
      {PT_MSG_BLANK_DETACH_CALL, 13, at9(0x21), {"OnCallDetached 33"}, noCheck},
      {PT_MSG_BLANK_CALL_EVENT,
       17,
       [](std::vector<uint8_t>& r) {
         StoreI32(r.data() + 9, 0x21);
         StoreI32(r.data() + 13, 8);
       },
       {"OnCallEvent 33 8"},
       noCheck},
      {PT_MSG_BLANK_CALL_INFO, 13, at9(0), {"OnCallInfo none"}, noCheck},
      {PT_MSG_BLANK_CALL_STATE, 13, at9(0x21), {"OnCallState 33"}, noCheck},
      {PT_MSG_BLANK_CALL_KIND, 13, at9(0x21), {"OnCallKind 33"}, expect9(0x21)},
      {PT_MSG_BLANK_CAN_CONNECT_CALL, 13, at9(0x21), {"CanConnectCall 33"}, expect9(1)},
      {PT_MSG_BLANK_GET_DIAL_LIST,
       4425,
       [](std::vector<uint8_t>& r) {
         r[9] = 'B';
         // Fills the answer area with nonzero bytes, so the zeros expected later must have been
         // written by the command. 10 + 4415 is the whole 4425-byte record.
         std::memset(r.data() + 10, 0xEE, 4415);
       },
       {"GetDialList B"},
       [](const std::vector<uint8_t>& r) {
         EXPECT_EQ(std::vector<uint8_t>(r.begin() + 10, r.end()), std::vector<uint8_t>(4415, 0));
       }},
      {PT_MSG_BLANK_CAN_PROCEED, 13, none, {"CanProceed"}, expect9(1)},
      {PT_MSG_BLANK_DIAL_START, 0, none, {"OnDialStart"}, noCheck},
      {PT_MSG_BLANK_CHECK_TALK_LIMIT, 13, none, {"CheckTalkLimit"}, expect9(1)},
      {PT_MSG_BLANK_DIAL_END, 0, none, {"OnDialEnd"}, noCheck},
      {PT_MSG_BLANK_CAN_START_TALK, 13, none, {"CanStartTalk"}, expect9(1)},
      {PT_MSG_BLANK_TALK_START, 0, none, {"OnTalkStart"}, noCheck},
      {PT_MSG_BLANK_TALK_CONTINUE, 13, at9(0x1FF), {"OnTalkContinue 255"}, noCheck},
      {PT_MSG_BLANK_TALK_END,
       14,
       [](std::vector<uint8_t>& r) {
         // The int32 at 9 and the single byte at 13 fill the 14-byte record exactly.
         StoreI32(r.data() + 9, 61);
         r[13] = 1;
       },
       {"OnTalkEnd 61 1"},
       noCheck},
      {PT_MSG_BLANK_SHOW,
       13,
       at9(2),
       {"ShowInForm 2"},
       [](const std::vector<uint8_t>& r) {
         // The answer replaces the argument 2 in the same field. The expected handle is read from
         // the form after the command has run.
         EXPECT_EQ(LoadU32(r.data() + 9), ModuleDescriptor().Form->WindowHandle());
       }},
      {PT_MSG_BLANK_RELEASE_FORM, 0, none, {"ReleaseForm"}, noCheck},
      {PT_MSG_BLANK_GET_CAPTION,
       114,
       at9(1),
       {"GetCaption 1"},
       [](const std::vector<uint8_t>& r) {
         // The length byte at 13 and 100 characters end at byte 114, the size of the record, so
         // the spy's 120 characters have to be cut.
         EXPECT_EQ(ShortStringAt(r, 13), std::string(100, 'c'));
       }},
      {PT_MSG_BLANK_GET_PARTY_INFO,
       119,
       [](std::vector<uint8_t>& r) {
         // The record holds the line at 9 and the party at 13, the reverse of the order in which
         // GetPartyInfo takes them. The answer follows at 14.
         StoreI32(r.data() + 9, 2);
         r[13] = 'A';
       },
       {"GetPartyInfo A 2"},
       [](const std::vector<uint8_t>& r) { EXPECT_EQ(ShortStringAt(r, 14), "info"); }},
      {PT_MSG_BLANK_EVENT2C, 0, none, {"OnEvent2C"}, noCheck},
      {PT_MSG_BLANK_CALL_EVENT2D, 13, at9(0x21), {"OnCallEvent2D 33"}, noCheck},
      {PT_MSG_BLANK_GET_EXTRA_VALUE, 13, none, {"GetExtraValue"}, expect9(77)},
      {PT_MSG_BLANK_CAN_ARCHIVATE, 13, none, {"CanArchivate"}, expect9(1)},
      {PT_MSG_BLANK_CAN_ANNULATE, 13, none, {"CanAnnulate"}, expect9(1)},
      {PT_MSG_BLANK_CAN_POSTPONE, 13, none, {"CanPostpone"}, expect9(1)},
      {PT_MSG_BLANK_ARCHIVATE, 13, none, {"CanArchivate", "Archivate 0"}, expect9(1)},
      {PT_MSG_BLANK_ANNULATE, 13, none, {"CanAnnulate", "Annulate 0"}, expect9(1)},
      {PT_MSG_BLANK_POSTPONE, 13, none, {"CanPostpone", "Postpone"}, expect9(1)},
      {PT_MSG_BLANK_VALUES,
       30,
       [](std::vector<uint8_t>& r) {
         // The value goes to 9, the byte argument to 13, the count to 14 and the list starts at
         // 18. Three int32 values end at 18 + 12 = 30, so this count just fits the record.
         StoreI32(r.data() + 9, 4);
         r[13] = 9;
         StoreI32(r.data() + 14, 3);
         StoreI32(r.data() + 18, 10);
         StoreI32(r.data() + 22, -20);
         StoreI32(r.data() + 26, 30);
       },
       {"OnValues 4 [10,-20,30,] 9"},
       noCheck},
      {PT_MSG_BLANK_GET_STATE_CODE, 13, none, {"GetStateCode"}, expect9(-2)},
      {PT_MSG_BLANK_CAN_ACCEPT_CALL, 13, at9(0x21), {"CanAcceptCall 33"}, expect9(1)},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    // The rows share one blank, so the notes of the row before have to go first.
    blank_->calls.clear();
    std::vector<uint8_t> r = Record(c.size);
    c.fill(r);
    bool success = false;
    const int32_t rc = Send(c.code, c.size > 0 ? &r : nullptr, success);
    EXPECT_EQ(rc, RC_OK);
    EXPECT_TRUE(success);
    EXPECT_EQ(blank_->calls, c.calls);
    if (c.size > 0) {
      // The header repeats the outcome the router returned, the result code at 4 and the success
      // byte at 8. A row without a record has no header to compare.
      EXPECT_EQ(LoadI32(r.data() + 4), RC_OK);
      EXPECT_EQ(r[8], 1);
      c.check(r);
    }
  }
}

// A refused question is still a command carried out: RC_OK and success, with 0 at offset 9. For
// archivate, annulate and postpone the notes must stop at the question, which shows that the
// operation was not called.
TEST_F(BlankCommands, RefusedChecksWriteFalseAndSkipTheOperation) {
  blank_->answer = false;
  struct Case {
    int32_t code;
    std::vector<std::string> calls;
  };
  const Case cases[] = {{PT_MSG_BLANK_ARCHIVATE, {"CanArchivate"}},
                        {PT_MSG_BLANK_ANNULATE, {"CanAnnulate"}},
                        {PT_MSG_BLANK_POSTPONE, {"CanPostpone"}},
                        {PT_MSG_BLANK_CAN_CLOSE, {"CanClose"}}};
  for (const Case& c : cases) {
    blank_->calls.clear();
    std::vector<uint8_t> r = Record(13);
    // A nonzero start value, so the 0 expected below must have been written by the command.
    StoreI32(r.data() + 9, 55);
    bool success = false;
    EXPECT_EQ(Send(c.code, &r, success), RC_OK);
    EXPECT_TRUE(success);
    EXPECT_EQ(LoadI32(r.data() + 9), 0);
    EXPECT_EQ(blank_->calls, c.calls);
  }
  // A save that does not fit answers RC_OK, false, with the length it needs.
  std::vector<uint8_t> r = Record(14);
  // The room of 1 is exactly what a 14-byte record has behind offset 13, so the request is well
  // formed and reaches the spy, which needs 3 bytes.
  StoreI32(r.data() + 9, 1);
  bool success = true;
  EXPECT_EQ(Send(PT_MSG_BLANK_SAVE, &r, success), RC_OK);
  EXPECT_FALSE(success);
  EXPECT_EQ(LoadI32(r.data() + 9), 3);
}

// The failure table of the command handler.
TEST_F(BlankCommands, Failures) {
  struct Case {
    const char* name;
    int32_t code;
    size_t size;  // 0: no record
    // Written to Size after fill has run, so it can differ from the real length: one case
    // allocates 13 bytes and declares 12.
    uint32_t declared;
    std::function<void(std::vector<uint8_t>&)> fill;
    int32_t rc;
  };
  auto none = [](std::vector<uint8_t>&) {};
  // The limits are missed by one where possible. A 20-byte save record has 7 bytes behind offset
  // 13, so 8 is too many; a 22-byte values record has space for one int32 behind offset 18, so 2
  // is too many. Two billion values would take 8,000,000,000 bytes, a product that wraps in 32
  // bits, so the bound must not be computed that way.
  const Case cases[] = {
      {"a code without a command", 0x30013, 13, 13, none, RC_NOT_HANDLED},
      {"another code without a command", 0x30030, 13, 13, none, RC_NOT_HANDLED},
      {"the range's first code", 0x30000, 13, 13, none, RC_NOT_HANDLED},
      {"a code above the table", 0x30043, 13, 13, none, RC_NOT_HANDLED},
      {"a record needed but absent", PT_MSG_BLANK_CAN_CLOSE, 0, 0, none, RC_FAILED},
      {"a Size below the minimum", PT_MSG_BLANK_CAN_CLOSE, 13, 12, none, RC_BAD_RECORD},
      {"an attach without a call", PT_MSG_BLANK_ATTACH_CALL, 13, 13, none, RC_FAILED},
      {"a save room beyond the record", PT_MSG_BLANK_SAVE, 20, 20,
       [](std::vector<uint8_t>& r) { StoreI32(r.data() + 9, 8); }, RC_BAD_RECORD},
      {"a negative save room", PT_MSG_BLANK_SAVE, 20, 20,
       [](std::vector<uint8_t>& r) { StoreI32(r.data() + 9, -1); }, RC_BAD_RECORD},
      {"values counted beyond the record", PT_MSG_BLANK_VALUES, 22, 22,
       [](std::vector<uint8_t>& r) { StoreI32(r.data() + 14, 2); }, RC_BAD_RECORD},
      {"a negative count of values", PT_MSG_BLANK_VALUES, 22, 22,
       [](std::vector<uint8_t>& r) { StoreI32(r.data() + 14, -1); }, RC_BAD_RECORD},
      {"two billion values", PT_MSG_BLANK_VALUES, 22, 22,
       [](std::vector<uint8_t>& r) { StoreI32(r.data() + 14, 2000000000); }, RC_BAD_RECORD},
      {"an unknown field type", PT_MSG_BLANK_GET_FIELD, 21, 21, none, RC_UNKNOWN_FIELD},
      {"a field write without data", PT_MSG_BLANK_SET_FIELD, 21, 21,
       [](std::vector<uint8_t>& r) { StoreI32(r.data() + 9, PT_FIELD_USER_VALUE1); }, RC_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    blank_->calls.clear();
    std::vector<uint8_t> r = Record(c.size);
    if (c.size > 0) {
      c.fill(r);
      StoreU32(r.data(), c.declared);
    }
    // Compared from offset 9 on, because the result code in the header is expected to change.
    const std::vector<uint8_t> before = r;
    bool success = true;
    EXPECT_EQ(Send(c.code, c.size > 0 ? &r : nullptr, success), c.rc);
    EXPECT_FALSE(success);
    // An empty list means the arguments were checked before an operation of the blank was called.
    EXPECT_TRUE(blank_->calls.empty());
    if (c.size > 0) {
      // Nothing but the header changed.
      EXPECT_EQ(std::vector<uint8_t>(r.begin() + 9, r.end()),
                std::vector<uint8_t>(before.begin() + 9, before.end()));
      // This holds for the record that declares 12 bytes too, since the header ends at byte 9.
      EXPECT_EQ(LoadI32(r.data() + 4), c.rc);
    }
  }
}

// Tries zero, a handle that no blank here was given, and the handle of a call, which is an object
// of the wrong kind. The three must give the same result code, and the fixture's blank must stay
// untouched.
TEST_F(BlankCommands, HandlesThatNameNoBlank) {
  const uint32_t call = 0x21;
  // The returned call is not used; the lookup is made for its effect on the registry before the
  // loop sends this handle.
  host_.registry.CallByHandle(call);
  for (uint32_t handle : {0u, 0x80FFFFFFu, call}) {
    std::vector<uint8_t> r = Record(13);
    int32_t rc = -1;
    // Goes straight to the command handler, not through the router that Send uses.
    EXPECT_FALSE(HandleBlankCommand(handle, PT_MSG_BLANK_CAN_CLOSE, r.data(), &rc)) << handle;
    EXPECT_EQ(rc, RC_NO_OBJECT) << handle;
  }
  EXPECT_TRUE(blank_->calls.empty());
}

// Releasing the form has an effect even when the handle names no blank: the command fails with
// RC_NO_OBJECT, yet the form is hidden and the blank shown in it no longer counts as shown.
TEST_F(BlankCommands, ReleaseFormWithoutABlankHidesTheForm) {
  // Called on the blank itself; the spy passes it to the base code, which makes the form visible,
  // as the rest of the test requires.
  blank_->ShowInForm(0);
  ASSERT_TRUE(ModuleDescriptor().Form->Visible());
  int32_t rc = -1;
  // Another command with the same missing blank must leave the form visible, so the hiding below
  // is tied to the release command.
  EXPECT_FALSE(HandleBlankCommand(0, PT_MSG_BLANK_CAN_CLOSE, nullptr, &rc));
  EXPECT_TRUE(ModuleDescriptor().Form->Visible());
  EXPECT_FALSE(HandleBlankCommand(0, PT_MSG_BLANK_RELEASE_FORM, nullptr, &rc));
  EXPECT_EQ(rc, RC_NO_OBJECT);
  EXPECT_FALSE(ModuleDescriptor().Form->Visible());
  EXPECT_FALSE(blank_->IsShown());
}

TEST_F(BlankCommands, ShowWithoutAFormAnswersZero) {
  // TearDown still works after this, since it assigns the saved form to the now empty pointer.
  ModuleDescriptor().Form.reset();
  std::vector<uint8_t> r = Record(13);
  // The argument 4 shares its field with the answer, so the 0 read later shows it was overwritten.
  StoreI32(r.data() + 9, 4);
  bool success = false;
  EXPECT_EQ(Send(PT_MSG_BLANK_SHOW, &r, success), RC_OK);
  EXPECT_TRUE(success);
  EXPECT_EQ(LoadI32(r.data() + 9), 0);
}

// The host frees the blank from inside a host request of a command: the command still ends on a
// live blank, which goes when the command is over.
TEST_F(BlankCommands, TheBlankOutlivesItsFreeingInsideACommand) {
  // The spy answers CheckTalkLimit without asking the host, while this test needs the host request
  // for the connection, so another blank class is used for this one object.
  ModuleDescriptor().BlankClass = &test::Probe();
  auto plain = CreateBlank(host_.registry, 0x50, 0, 1, 0, nullptr, 0);
  ModuleDescriptor().BlankClass = &spyClass_;
  const uint32_t key = host_.registry.BlankKey(plain.get());
  std::weak_ptr<tRMTBlank> watch = plain;
  // From here on the test holds just a weak reference. What keeps the blank alive is the registry
  // and, during a command, the code that runs it.
  plain.reset();
  bool freed = false;
  // Runs while the blank's own method is still on the stack. The registry gives the blank up here,
  // but the object must survive until that method returns, or it would go on in destroyed memory.
  // The 0 returned leaves the request unanswered.
  host_.On(PT_REQ_BLANK_GET_CONNECTION, [&](uint32_t, uint8_t*) {
    freed = host_.registry.FreeObject(key);
    EXPECT_FALSE(watch.expired());
    return 0;
  });
  std::vector<uint8_t> r = Record(13);
  int32_t rc = -1;
  // Checking the talk limit asks the host for the connection; the host frees the blank meanwhile.
  EXPECT_FALSE(RouteMessage(key, PT_MSG_BLANK_CHECK_TALK_LIMIT, r.data(), &rc));
  EXPECT_EQ(rc, RC_FAILED);  // no connection
  // freed starts as false, so true shows that the hook ran and that the registry accepted the key.
  EXPECT_TRUE(freed);
  // The reference held for the command must end with it; if it were kept longer, the freed blank
  // would stay in memory.
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(host_.registry.ObjectByKey(key), nullptr);
}

}  // namespace
}  // namespace pt
