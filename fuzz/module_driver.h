// The driver of the record fuzz targets: one module started once per process, then each input
// read as a program of host actions (create and free blanks, send any message or blank command
// with a record built and bent by the input) against live blanks, sessions, calls and
// connections. A host either answers every request as a well-behaved workstation does or takes
// each answer from the input: the Boolean, bytes laid over the record, objects freed, blanks
// created and messages sent from inside the request. Every object an input made is freed when
// the input ends, so memory stays flat from input to input.
#pragma once

#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>

#include "module/incoming_registration.h"
#include "pt_module.h"
#include "watchdog.h"
#include "wire/record.h"

// Allocations Qt's platform and font libraries keep until the process ends; the module starts a
// QApplication at PT_Initialize.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6Core\nleak:libQt6Gui\nleak:libQt6Widgets\n"
         "leak:libglib-2.0\nleak:libdbus-1\nleak:libxcb\nleak:libX11\n";
}

namespace pt::fuzz {

// The input, read front to back; past its end every read answers zeros.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
  // Up to n bytes (fewer at the end of the input).
  std::string Bytes(size_t n) {
    n = std::min(n, size_ - std::min(pos_, size_));
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Every message code and blank command of the interface.
inline constexpr int32_t kCodes[] = {
    PT_MSG_FREE_OBJECT,
    PT_MSG_CREATE_BLANK,
    PT_MSG_GET_TEMPLATE_VALUE,
    PT_MSG_GET_TEMPLATE_IDS,
    PT_MSG_GET_TEMPLATE_HELP,
    PT_MSG_GET_TYPE_OPTION,
    PT_MSG_VIEW_BLANK_DATA,
    PT_MSG_HIDE_FORM,
    PT_MSG_GET_FORM_ORIGIN,
    PT_MSG_DESCRIBE_BLANK_DATA,
    PT_MSG_BLANK_SAVE,
    PT_MSG_BLANK_GET_FIELD,
    PT_MSG_BLANK_SET_FIELD,
    PT_MSG_BLANK_CAN_CLOSE,
    PT_MSG_BLANK_CAN_CHANGE_CALL,
    PT_MSG_BLANK_HAS_CALL,
    PT_MSG_BLANK_TRANSLATE_NUMBER,
    PT_MSG_BLANK_UPDATE_FORM_STATE,
    PT_MSG_BLANK_REFRESH_FORM,
    PT_MSG_BLANK_TIMER,
    PT_MSG_BLANK_EVENT17,
    PT_MSG_BLANK_ATTACH_CALL,
    PT_MSG_BLANK_DETACH_CALL,
    PT_MSG_BLANK_CALL_EVENT,
    PT_MSG_BLANK_CALL_INFO,
    PT_MSG_BLANK_CALL_STATE,
    PT_MSG_BLANK_CALL_KIND,
    PT_MSG_BLANK_CAN_CONNECT_CALL,
    PT_MSG_BLANK_GET_DIAL_LIST,
    PT_MSG_BLANK_CAN_PROCEED,
    PT_MSG_BLANK_DIAL_START,
    PT_MSG_BLANK_CHECK_TALK_LIMIT,
    PT_MSG_BLANK_DIAL_END,
    PT_MSG_BLANK_CAN_START_TALK,
    PT_MSG_BLANK_TALK_START,
    PT_MSG_BLANK_TALK_CONTINUE,
    PT_MSG_BLANK_TALK_END,
    PT_MSG_BLANK_SHOW,
    PT_MSG_BLANK_RELEASE_FORM,
    PT_MSG_BLANK_GET_CAPTION,
    PT_MSG_BLANK_GET_PARTY_INFO,
    PT_MSG_BLANK_EVENT2C,
    PT_MSG_BLANK_CALL_EVENT2D,
    PT_MSG_BLANK_GET_EXTRA_VALUE,
    PT_MSG_BLANK_CAN_ARCHIVATE,
    PT_MSG_BLANK_CAN_ANNULATE,
    PT_MSG_BLANK_CAN_POSTPONE,
    PT_MSG_BLANK_ARCHIVATE,
    PT_MSG_BLANK_ANNULATE,
    PT_MSG_BLANK_POSTPONE,
    PT_MSG_BLANK_VALUES,
    PT_MSG_BLANK_GET_STATE_CODE,
    PT_MSG_BLANK_CAN_ACCEPT_CALL,
};
inline constexpr size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];

// The smallest record a message takes (13 for those without one: a host may still send one).
inline uint32_t MinimumSize(int32_t code) {
  switch (code) {
    case PT_MSG_CREATE_BLANK:
      return PT_SIZE_CREATE_BLANK;
    case PT_MSG_GET_TEMPLATE_VALUE:
      return PT_SIZE_GET_TEMPLATE_VALUE;
    case PT_MSG_GET_TEMPLATE_IDS:
      return PT_SIZE_GET_TEMPLATE_IDS;
    case PT_MSG_GET_TEMPLATE_HELP:
      return PT_SIZE_GET_TEMPLATE_HELP;
    case PT_MSG_VIEW_BLANK_DATA:
      return PT_SIZE_VIEW_BLANK_DATA;
    case PT_MSG_GET_FORM_ORIGIN:
      return PT_SIZE_GET_FORM_ORIGIN;
    case PT_MSG_DESCRIBE_BLANK_DATA:
      return PT_SIZE_DESCRIBE_BLANK_DATA;
    case PT_MSG_BLANK_SAVE:
      return PT_SIZE_BLANK_SAVE;
    case PT_MSG_BLANK_GET_FIELD:
    case PT_MSG_BLANK_SET_FIELD:
      return PT_SIZE_BLANK_FIELD;
    case PT_MSG_BLANK_TRANSLATE_NUMBER:
      return PT_SIZE_BLANK_TRANSLATE_NUMBER;
    case PT_MSG_BLANK_CALL_EVENT:
      return PT_SIZE_BLANK_CALL_EVENT;
    case PT_MSG_BLANK_GET_DIAL_LIST:
      return PT_SIZE_BLANK_GET_DIAL_LIST;
    case PT_MSG_BLANK_TALK_END:
      return PT_SIZE_BLANK_TALK_END;
    case PT_MSG_BLANK_GET_CAPTION:
      return PT_SIZE_BLANK_GET_CAPTION;
    case PT_MSG_BLANK_GET_PARTY_INFO:
      return PT_SIZE_BLANK_GET_PARTY_INFO;
    case PT_MSG_BLANK_VALUES:
      return PT_SIZE_BLANK_VALUES;
    default:
      return PT_SIZE_BLANK_VALUE;
  }
}

// The host's objects: a few handles of each kind, all freed when an input ends.
inline constexpr uint32_t kSessions[] = {1, 2, 3};
inline constexpr uint32_t kCalls[] = {0x101, 0x102, 0x103, 0x104};
inline constexpr uint32_t kConnections[] = {0x201, 0x202};
inline constexpr uint32_t kOrders[] = {0x301, 0x302, 0x303, 0x304};

class Driver {
 public:
  // answersFromInput: the host takes each answer from the input instead of answering well.
  explicit Driver(bool answersFromInput) : fromInput_(answersFromInput) {}

  void Start() {
    if (started_) return;
    started_ = true;
    current_ = this;
    // No display: Qt's offscreen platform. The log and the settings file live in a folder of
    // this process's own.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    folder_ = std::filesystem::temp_directory_path() / ("pt_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    setenv("PT_HOST_EXE", (folder_ / "host").c_str(), 1);
    pt::RegisterIncomingBlankType();
    int32_t typeId = 0;
    const char* typeName = nullptr;
    if (PT_Initialize(0, &typeId, &typeName, &Callback, nullptr) == 0) __builtin_trap();
    // After the start, so that the module stops before what Qt set up at exit goes.
    atexit([] { Stop(); });
    // PT_FUZZ_HEAP_PROFILE=1: the live heap by allocation site when the process ends, while the
    // module still runs, to tell memory that grows from input to input from what stays.
#if __has_feature(address_sanitizer)
    if (getenv("PT_FUZZ_HEAP_PROFILE") != nullptr)
      atexit([] { __sanitizer_print_memory_profile(95, 12); });
#endif
  }

  void Run(const uint8_t* data, size_t size) {
    Start();
    Watchdog::Begin(data, size);
    Input in(data, size);
    input_ = &in;
    for (int op = 0; op < kMaxOps && !in.Empty(); ++op) Step(in, 0);
    // The host frees everything the input made: blanks and the objects of its handles.
    input_ = nullptr;
    for (uint32_t blank : std::vector<uint32_t>(blanks_)) Free(blank);
    blanks_.clear();
    for (uint32_t h : kSessions) Free(h);
    for (uint32_t h : kCalls) Free(h);
    for (uint32_t h : kConnections) Free(h);
    for (uint32_t h : kOrders) Free(h);
    stale_.clear();
    // The workstation's event loop runs between messages: the window system's events (the
    // offscreen platform queues an expose event at every show and hide) and the events the
    // module's windows and timers posted are delivered, and what they deleted later goes; or
    // they pile up.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Watchdog::End();
  }

 private:
  static constexpr int kMaxOps = 48;
  static constexpr int kMaxDepth = 2;

  static void Stop() {
    if (current_ == nullptr) return;
    current_->input_ = nullptr;
    int32_t rc = 0;
    PT_Finalize(&rc);
    std::error_code ignored;
    std::filesystem::remove_all(current_->folder_, ignored);
    current_ = nullptr;
  }

  // A blank is forgotten only once the module has let it go, so that every blank an input made
  // is freed by the end of the input.
  void Free(uint32_t handle) {
    int32_t rc = 0;
    if (PT_ProcessMessage(handle, PT_MSG_FREE_OBJECT, nullptr, &rc) != 0) Forget(handle);
  }

  void Forget(uint32_t handle) {
    auto it = std::find(blanks_.begin(), blanks_.end(), handle);
    if (it == blanks_.end()) return;
    blanks_.erase(it);
    if (stale_.size() < 8) stale_.push_back(handle);
  }

  template <size_t N>
  static uint32_t Pick(const uint32_t (&pool)[N], uint8_t i) {
    return pool[i % N];
  }

  // A handle for the message or a record field: a live or freed blank, a host handle, or one
  // that names nothing.
  uint32_t PickHandle(Input& in) {
    uint8_t b = in.U8();
    switch (b % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
        return blanks_.empty() ? 0 : blanks_[(b / 10) % blanks_.size()];
      case 4:
        return Pick(kSessions, b / 10);
      case 5:
        return Pick(kCalls, b / 10);
      case 6:
        return Pick(kConnections, b / 10);
      case 7:
        return Pick(kOrders, b / 10);
      case 8:
        return stale_.empty() ? 0x80000001u : stale_[(b / 10) % stale_.size()];
      default: {
        constexpr uint32_t kNothing[] = {0, 0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu};
        return Pick(kNothing, b / 10);
      }
    }
  }

  // A saved state: bytes of the input, led by the two keys a state needs when the input says so.
  static std::string StateText(Input& in) {
    uint8_t how = in.U8();
    std::string text;
    if ((how & 1) != 0) {
      text =
          "1=" + std::to_string(in.U8()) + "\r\n4=" + std::to_string(int(in.U8() % 7) - 1) + "\r\n";
    }
    text += in.Bytes(in.U16() % 4096);
    return text;
  }

  // Lays the input's patches over a record: handles, integers, bytes, texts, date-times.
  void Patch(Input& in, std::vector<uint8_t>& rec, size_t room) {
    if (room == 0) return;
    int patches = in.U8() % 6;
    for (int i = 0; i < patches; ++i) {
      uint8_t kind = in.U8();
      size_t at = in.U16() % room;
      auto put = [&](const void* p, size_t n) {
        n = std::min(n, room - at);
        std::memcpy(rec.data() + at, p, n);
      };
      switch (kind % 6) {
        case 0: {
          uint32_t h = PickHandle(in);
          put(&h, 4);
          break;
        }
        case 1: {
          uint32_t v = in.U32();
          put(&v, 4);
          break;
        }
        case 2: {
          uint8_t v = in.U8();
          put(&v, 1);
          break;
        }
        case 3: {
          std::string s = in.Bytes(in.U8());
          put(s.data(), s.size());
          break;
        }
        case 4: {  // a string[n]: its length byte, then the characters
          std::string s = in.Bytes(in.U8() % 128);
          s.insert(s.begin(), static_cast<char>(s.size()));
          put(s.data(), s.size());
          break;
        }
        default: {
          double d = static_cast<double>(static_cast<int32_t>(in.U32())) / 256.0;
          put(&d, 8);
          break;
        }
      }
    }
  }

  // A well-formed record for the message, filled from the input where a host chooses.
  void Prefill(Input& in, int32_t code, std::vector<uint8_t>& rec) {
    uint8_t* r = rec.data();
    const size_t size = rec.size();
    auto fits = [&](size_t at, size_t n) { return at + n <= size; };
    auto i32 = [&](size_t at, uint32_t v) {
      if (fits(at, 4)) pt::StoreU32(r + at, v);
    };
    auto withState = [&](size_t lengthAt, size_t offsetAt) {
      std::string state = StateText(in);
      rec.resize(size + state.size());
      r = rec.data();
      std::memcpy(r + size, state.data(), state.size());
      pt::StoreI32(r + lengthAt, static_cast<int32_t>(state.size()));
      pt::StoreI32(r + offsetAt, static_cast<int32_t>(size));
      pt::StoreI32(r, static_cast<int32_t>(rec.size()));
    };
    switch (code) {
      case PT_MSG_CREATE_BLANK:
        i32(PT_M_CREATE_BLANK_HOST_HANDLE, Pick(kOrders, in.U8()));
        i32(PT_M_CREATE_BLANK_SESSION, Pick(kSessions, in.U8()));
        i32(PT_M_CREATE_BLANK_KEY_LO, in.U8());
        if (size == PT_SIZE_CREATE_BLANK && (in.U8() & 1) != 0)
          withState(PT_M_CREATE_BLANK_DATA_LENGTH, PT_M_CREATE_BLANK_DATA_OFFSET);
        break;
      case PT_MSG_VIEW_BLANK_DATA:
        if (size == PT_SIZE_VIEW_BLANK_DATA)
          withState(PT_M_VIEW_BLANK_DATA_DATA_LENGTH, PT_M_VIEW_BLANK_DATA_DATA_OFFSET);
        break;
      case PT_MSG_DESCRIBE_BLANK_DATA:
        if (size == PT_SIZE_DESCRIBE_BLANK_DATA)
          withState(PT_M_DESCRIBE_BLANK_DATA_DATA_LENGTH, PT_M_DESCRIBE_BLANK_DATA_DATA_OFFSET);
        break;
      case PT_MSG_GET_TEMPLATE_VALUE:
        if (!fits(0, PT_SIZE_GET_TEMPLATE_VALUE)) break;
        i32(PT_M_GET_TEMPLATE_VALUE_BLANK, PickHandle(in));
        {
          std::string name = in.Bytes(in.U8() % 34);
          std::memcpy(r + PT_M_GET_TEMPLATE_VALUE_NAME, name.data(), name.size());
        }
        if (size > PT_SIZE_GET_TEMPLATE_VALUE) {
          i32(PT_M_GET_TEMPLATE_VALUE_BUFFER_SIZE, uint32_t(size - PT_SIZE_GET_TEMPLATE_VALUE));
          i32(PT_M_GET_TEMPLATE_VALUE_BUFFER, PT_SIZE_GET_TEMPLATE_VALUE);
          const size_t room = size - PT_SIZE_GET_TEMPLATE_VALUE;
          if (room >= PT_VALUE_HEADER_SIZE)
            pt::StoreU16(
                r + PT_SIZE_GET_TEMPLATE_VALUE + PT_VALUE_LENGTH,
                static_cast<uint16_t>(std::min<size_t>(room - PT_VALUE_HEADER_SIZE, 0xFFFF)));
        }
        i32(PT_M_GET_TEMPLATE_VALUE_TEMPLATE, PT_INCOMING_TEMPLATE_ID);
        break;
      case PT_MSG_GET_TEMPLATE_IDS:
        i32(PT_M_GET_TEMPLATE_IDS_BYTES, uint32_t(size - PT_M_GET_TEMPLATE_IDS_LIST));
        break;
      case PT_MSG_GET_TEMPLATE_HELP:
        i32(PT_M_GET_TEMPLATE_HELP_TEMPLATE, PT_INCOMING_TEMPLATE_ID);
        if (size > PT_SIZE_GET_TEMPLATE_HELP) {
          i32(PT_M_GET_TEMPLATE_HELP_CAPACITY, uint32_t(size - PT_SIZE_GET_TEMPLATE_HELP - 1));
          i32(PT_M_GET_TEMPLATE_HELP_TEXT, PT_SIZE_GET_TEMPLATE_HELP);
        }
        break;
      case PT_MSG_BLANK_SAVE:
        i32(PT_M_BLANK_SAVE_LENGTH, uint32_t(size - PT_M_BLANK_SAVE_BUFFER));
        break;
      case PT_MSG_BLANK_GET_FIELD:
      case PT_MSG_BLANK_SET_FIELD:
        i32(PT_M_BLANK_FIELD_TYPE, in.U8() % 20);
        if (size > PT_SIZE_BLANK_FIELD) {
          i32(PT_M_BLANK_FIELD_LENGTH, uint32_t(size - PT_SIZE_BLANK_FIELD));
          i32(PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
        }
        break;
      case PT_MSG_BLANK_TRANSLATE_NUMBER:
        if (fits(0, PT_SIZE_BLANK_TRANSLATE_NUMBER)) {
          std::string number = in.Bytes(in.U8() % 65);
          r[PT_M_BLANK_TRANSLATE_NUMBER_TEXT] = static_cast<uint8_t>(number.size());
          std::memcpy(r + PT_M_BLANK_TRANSLATE_NUMBER_TEXT + 1, number.data(), number.size());
        }
        break;
      case PT_MSG_BLANK_CAN_CHANGE_CALL:
      case PT_MSG_BLANK_HAS_CALL:
      case PT_MSG_BLANK_GET_DIAL_LIST:
        if (fits(PT_M_BLANK_VALUE, 1)) r[PT_M_BLANK_VALUE] = (in.U8() & 1) != 0 ? 'B' : 'A';
        break;
      case PT_MSG_BLANK_GET_PARTY_INFO:
        i32(PT_M_BLANK_GET_PARTY_INFO_LINE, in.U8() % 8);
        if (fits(PT_M_BLANK_GET_PARTY_INFO_PARTY, 1))
          r[PT_M_BLANK_GET_PARTY_INFO_PARTY] = (in.U8() & 1) != 0 ? 'B' : 'A';
        break;
      case PT_MSG_BLANK_GET_CAPTION:
      case PT_MSG_BLANK_SHOW:
      case PT_MSG_BLANK_EVENT17:
        i32(PT_M_BLANK_VALUE, in.U8() % 16);
        break;
      case PT_MSG_BLANK_ATTACH_CALL:
      case PT_MSG_BLANK_DETACH_CALL:
      case PT_MSG_BLANK_CALL_EVENT:
      case PT_MSG_BLANK_CALL_INFO:
      case PT_MSG_BLANK_CALL_STATE:
      case PT_MSG_BLANK_CALL_KIND:
      case PT_MSG_BLANK_CAN_CONNECT_CALL:
      case PT_MSG_BLANK_CALL_EVENT2D:
      case PT_MSG_BLANK_CAN_ACCEPT_CALL:
        i32(PT_M_BLANK_VALUE, Pick(kCalls, in.U8()));
        if (code == PT_MSG_BLANK_CALL_EVENT) i32(PT_M_BLANK_CALL_EVENT_VALUE, in.U8() % 16);
        break;
      case PT_MSG_BLANK_VALUES:
        i32(PT_M_BLANK_VALUES_COUNT, uint32_t((size - PT_M_BLANK_VALUES_ARRAY) / 4));
        break;
      default:
        break;
    }
  }

  // One message: its code, handle and record all from the input.
  void Send(Input& in, int depth) {
    uint8_t c = in.U8();
    int32_t code = c < 0xF8 ? kCodes[c % kCodeCount] : static_cast<int32_t>(in.U32());
    uint32_t handle = PickHandle(in);
    uint8_t shape = in.U8();
    std::vector<uint8_t> rec;
    uint8_t* record = nullptr;
    if (shape != 0) {
      size_t size = MinimumSize(code);
      switch (shape % 4) {
        case 0:
          break;
        case 1:
          size += in.U8();
          break;
        case 2:
          size = in.U16() % (size + 64);  // smaller than the minimum, header included
          break;
        default:
          size += in.U16() % 8192;
          break;
      }
      rec.assign(std::max<size_t>(size, 4), 0);
      pt::StoreI32(rec.data(), static_cast<int32_t>(size));
      if (size >= PT_HDR_LENGTH) Prefill(in, code, rec);
      if ((shape & 0x80) != 0) Patch(in, rec, rec.size());
      // Size may claim less than the bytes there are, never more.
      if ((shape & 0x40) != 0) pt::StoreU32(rec.data(), in.U16() % (rec.size() + 1));
      if (pt::LoadU32(rec.data()) > rec.size())
        pt::StoreU32(rec.data(), static_cast<uint32_t>(rec.size()));
      record = rec.data();
    }
    int32_t rc = 0;
    const int32_t handled = PT_ProcessMessage(handle, code, record, &rc);
    if (code == PT_MSG_FREE_OBJECT && handled != 0) Forget(handle);
    if (record == nullptr) return;
    if (code == PT_MSG_CREATE_BLANK && rec.size() >= PT_SIZE_CREATE_BLANK) {
      uint32_t blank = pt::LoadU32(record + PT_M_CREATE_BLANK_HANDLE);
      if (blank != 0 && std::find(blanks_.begin(), blanks_.end(), blank) == blanks_.end())
        blanks_.push_back(blank);
    }
    (void)depth;
  }

  void Step(Input& in, int depth) {
    uint8_t op = in.U8();
    switch (op % 8) {
      case 0: {  // a new blank, maybe from a saved state
        std::string state = (op & 0x80) != 0 ? StateText(in) : std::string();
        std::vector<uint8_t> rec(PT_SIZE_CREATE_BLANK + state.size(), 0);
        pt::StoreI32(rec.data(), static_cast<int32_t>(rec.size()));
        pt::StoreU32(rec.data() + PT_M_CREATE_BLANK_HOST_HANDLE, Pick(kOrders, in.U8()));
        pt::StoreU32(rec.data() + PT_M_CREATE_BLANK_SESSION, Pick(kSessions, in.U8()));
        pt::StoreI32(rec.data() + PT_M_CREATE_BLANK_KEY_LO, in.U8());
        if (!state.empty()) {
          std::memcpy(rec.data() + PT_SIZE_CREATE_BLANK, state.data(), state.size());
          pt::StoreI32(rec.data() + PT_M_CREATE_BLANK_DATA_LENGTH,
                       static_cast<int32_t>(state.size()));
          pt::StoreI32(rec.data() + PT_M_CREATE_BLANK_DATA_OFFSET, PT_SIZE_CREATE_BLANK);
        }
        int32_t rc = 0;
        PT_ProcessMessage(0, PT_MSG_CREATE_BLANK, rec.data(), &rc);
        uint32_t blank = pt::LoadU32(rec.data() + PT_M_CREATE_BLANK_HANDLE);
        if (blank != 0 && std::find(blanks_.begin(), blanks_.end(), blank) == blanks_.end())
          blanks_.push_back(blank);
        break;
      }
      case 1:
        Free(PickHandle(in));
        break;
      default:
        Send(in, depth);
        break;
    }
  }

  // ---- The host's answers ----

  static int32_t PT_CALL Callback(int32_t, uint32_t handle, int32_t code, void* record,
                                  int32_t* rc) {
    if (current_ == nullptr) return 0;
    return current_->Answer(handle, code, static_cast<uint8_t*>(record), rc) ? 1 : 0;
  }

  // The bytes of a request record the host may write.
  static size_t RoomOf(int32_t code, const uint8_t* record) {
    if (record == nullptr) return 0;
    if (code == PT_REQ_CALL_GET_INFO) return PT_ROOM_REQ_CALL_INFO;
    int32_t size = pt::LoadI32(record);
    return size > 0 ? static_cast<size_t>(size) : 0;
  }

  bool Answer(uint32_t handle, int32_t code, uint8_t* record, int32_t* rc) {
    const size_t room = RoomOf(code, record);
    bool answer = AnswerWell(handle, code, record, room);
    if (!fromInput_ || input_ == nullptr || input_->Empty() || depth_ >= kMaxDepth) return answer;
    Input& in = *input_;
    ++depth_;
    uint8_t how = in.U8();
    if ((how & 1) != 0) answer = !answer;
    if ((how & 2) != 0 && room > 0) {
      std::vector<uint8_t> rec(record, record + room);
      Patch(in, rec, room);
      std::memcpy(record, rec.data(), room);
    }
    if ((how & 4) != 0 && rc != nullptr) *rc = static_cast<int32_t>(in.U32());
    // From inside the request: free objects (the blank that asks among them), make new blanks,
    // send further messages.
    if ((how & 8) != 0) Free((how & 0x80) != 0 ? PickHandle(in) : BlankOfHost(handle));
    if ((how & 16) != 0) Step(in, depth_);
    if ((how & 32) != 0) Step(in, depth_);
    --depth_;
    return answer;
  }

  // The blank a host handle of an order belongs to is not known to the host here; it frees
  // the blank the input last made instead.
  uint32_t BlankOfHost(uint32_t) const {
    return blanks_.empty() ? 0 : blanks_.back();
  }

  static void Text(uint8_t* record, size_t room, size_t at, const char* text) {
    size_t n = std::strlen(text);
    if (at + n + 1 <= room) std::memcpy(record + at, text, n + 1);
  }

  // A tariff or directory query answered as the workstation's subsystems do: a short service
  // list, no settlements or subscribers found, every other function answered with its record as
  // it came.
  static void AnswerQuery(uint8_t* q, size_t room) {
    auto i32 = [&](size_t at, int32_t v) {
      if (at + 4 <= room) pt::StoreI32(q + at, v);
    };
    i32(PT_Q_STATUS, PT_QSTATUS_ANSWERED);
    i32(PT_Q_RESULT, 0);
    switch (pt::LoadI32(q + PT_Q_FUNCTION)) {
      case PT_QF_SERVICE_LIST: {
        static constexpr const char* kServices[][2] = {
            {"1", "!1\xD3\xE2\xE5\xE4\xEE\xEC\xEB\xE5\xED\xE8\xE5"},  // a notification
            {"2", "\xC2\xFB\xE7\xEE\xE2"},                            // a call-out
            {"3", "@\xCA\xEE\xED\xF2\xF0\xEE\xEB\xFC"},               // a note
        };
        int32_t n = 0;
        for (const auto& service : kServices) {
          const size_t at = PT_Q_SERVICE_LIST_ELEMENTS + size_t(n) * PT_Q_SERVICE_EL_SIZE;
          if (at + PT_Q_SERVICE_EL_SIZE > room) break;
          pt::StoreU16(q + at + PT_Q_SERVICE_EL_NUMBER, static_cast<uint16_t>(n + 1));
          Text(q, room, at + PT_Q_SERVICE_EL_CODE, service[0]);
          Text(q, room, at + PT_Q_SERVICE_EL_NAME, service[1]);
          ++n;
        }
        i32(PT_Q_SERVICE_LIST_COUNT, n);
        break;
      }
      case PT_QF_SETTLEMENT:
        i32(PT_Q_SETTLEMENT_COUNT, 0);
        break;
      case PT_QF_SUBSCRIBER:
        i32(PT_Q_SUBSCRIBER_COUNT, 0);
        break;
      default:
        break;
    }
  }

  // What a well-behaved workstation answers.
  bool AnswerWell(uint32_t handle, int32_t code, uint8_t* r, size_t room) {
    auto i32 = [&](size_t at, int32_t v) {
      if (at + 4 <= room) pt::StoreI32(r + at, v);
    };
    auto f64 = [&](size_t at, double v) {
      if (at + 8 <= room) pt::StoreF64(r + at, v);
    };
    auto u8 = [&](size_t at, uint8_t v) {
      if (at < room) r[at] = v;
    };
    const double now = 45352.4375;  // 1 March 2024, 10:30
    switch (code) {
      case PT_REQ_IS_HOST_BUSY:
        i32(PT_R_VALUE, 0);
        return true;
      case PT_REQ_GET_SESSION:
        i32(PT_R_VALUE, static_cast<int32_t>(kSessions[0]));
        return true;
      case PT_REQ_GET_PARAM:
        if (room >= PT_SIZE_REQ_GET_PARAM_TEXT) {
          Text(r, room, PT_R_GET_PARAM_VALUE, "8");
        } else {
          i32(PT_R_GET_PARAM_VALUE, 12);
        }
        return true;
      case PT_REQ_FORM_SHOWN:
      case PT_REQ_FORM_HIDDEN:
      case PT_REQ_PRINT_BLANK:
      case PT_REQ_PRINT_BLANK_WITH:
        return true;
      case PT_REQ_QUERY:
        if (room >= size_t{PT_R_QUERY_RECORD} + PT_QUERY_HEADER_SIZE)
          AnswerQuery(r + PT_R_QUERY_RECORD, room - PT_R_QUERY_RECORD);
        return true;
      case PT_REQ_GET_TARIFF_ERROR_TEXT:
        Text(r, room, PT_R_TARIFF_ERROR_TEXT, "no tariff");
        return true;
      case PT_REQ_SESSION_GET_CALL:
      case PT_REQ_SESSION_GET_CURRENT_CALL:
        i32(PT_R_VALUE, static_cast<int32_t>(kCalls[0]));
        return true;
      case PT_REQ_CALL_GET_STATE:
        u8(PT_R_VALUE, 2);
        return true;
      case PT_REQ_CALL_GET_PARTY:
        u8(PT_R_VALUE, handle == kCalls[1] ? 'B' : 'A');
        return true;
      case PT_REQ_CALL_GET_TIME:
        f64(PT_R_VALUE, now);
        return true;
      case PT_REQ_CALL_GET_CHANNEL:
        i32(PT_R_VALUE, 7);
        return true;
      case PT_REQ_CALL_GET_DIALLED_NUMBER:
      case PT_REQ_CALL_GET_ROUTE_TEXT:
      case PT_REQ_CALL_GET_ANI:
        Text(r, room, PT_R_CALL_TEXT, "84951234567");
        return true;
      case PT_REQ_CALL_GET_DIAL_ADDRESS:
        u8(PT_R_DIAL_ADDRESS_FLAG, 1);
        return true;
      case PT_REQ_CALL_GET_CHARGE_INFO:
        i32(PT_R_CHARGE_INFO_NUMBER, 5);
        f64(PT_R_CHARGE_INFO_END_TIME, now);
        return true;
      case PT_REQ_CALL_GET_INFO:
        Text(r, room, PT_R_CALL_INFO_TEXT, "info");
        i32(PT_R_CALL_INFO_COUNT, 4);
        return true;
      case PT_REQ_BLANK_GET_ORDER_NUMBER:
        i32(PT_R_VALUE, 42);
        return true;
      case PT_REQ_BLANK_GET_ORDER_TIME:
      case PT_REQ_BLANK_GET_TIME:
        f64(PT_R_VALUE, now);
        return true;
      case PT_REQ_BLANK_GET_CALL:
        i32(PT_R_BLANK_GET_CALL_HANDLE,
            static_cast<int32_t>(room > PT_R_BLANK_GET_CALL_PARTY &&
                                         r[PT_R_BLANK_GET_CALL_PARTY] == 'B'
                                     ? kCalls[1]
                                     : kCalls[0]));
        return true;
      case PT_REQ_BLANK_GET_CONNECTION:
        i32(PT_R_VALUE, static_cast<int32_t>(kConnections[0]));
        return true;
      case PT_REQ_BLANK_GET_TAR_CODE:
        Text(r, room, PT_R_TAR_CODE_TEXT, "1");
        return true;
      case PT_REQ_BLANK_GET_DB_KEY:
        i32(PT_R_DB_KEY_VALUE, 1);
        i32(PT_R_DB_KEY_VALUE + 4, 0);
        return true;
      case PT_REQ_CONN_GET_STATE:
        i32(PT_R_VALUE, 1);
        return true;
      case PT_REQ_KEY:
      case PT_REQ_BLANK_GET_STATE:
      case PT_REQ_BLANK_DUPLICATE:
        return false;
      default:
        return true;
    }
  }

  const bool fromInput_;
  bool started_ = false;
  std::filesystem::path folder_;
  Input* input_ = nullptr;
  int depth_ = 0;
  std::vector<uint32_t> blanks_;
  std::vector<uint32_t> stale_;
  static inline Driver* current_ = nullptr;
};

}  // namespace pt::fuzz
