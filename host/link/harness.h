// The host harness: loads build/pt_Incoming.so through its three exports and
// plays the host. Tests register a handler per request code, send messages
// with records built by RecordBuilder, and read the log of requests received.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pt_module.h"

namespace pt::host {

// A loaded module library and its exports.
class ModuleLibrary {
 public:
  explicit ModuleLibrary(const std::string& path = DefaultModulePath());
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }
  // PT_MODULE environment variable when set, else the module FindModulePath finds.
  static std::string DefaultModulePath();

  PT_InitializeFn Initialize = nullptr;
  PT_FinalizeFn Finalize = nullptr;
  PT_ProcessMessageFn ProcessMessage = nullptr;
  // The information-panel templates; nullptr when the module does not export PT_FindResource.
  PT_FindResourceFn FindResource = nullptr;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// A little-endian record of a fixed size; Size is set at construction.
class RecordBuilder {
 public:
  explicit RecordBuilder(size_t size, int32_t declaredSize = -1);
  RecordBuilder& I32(size_t offset, int32_t v);
  RecordBuilder& U8(size_t offset, uint8_t v);
  RecordBuilder& F64(size_t offset, double v);
  RecordBuilder& Bytes(size_t offset, const void* data, size_t n);
  RecordBuilder& Text(size_t offset, std::string_view text);  // zero-terminated

  int32_t GetI32(size_t offset) const;
  uint8_t GetU8(size_t offset) const { return bytes_.at(offset); }
  double GetF64(size_t offset) const;
  std::string GetText(size_t offset, size_t maxLength) const;  // up to NUL
  int32_t ResultCode() const { return GetI32(PT_HDR_RESULT_CODE); }
  bool Success() const { return GetU8(PT_HDR_SUCCESS) != 0; }
  uint8_t* data() { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads a little-endian int32 from raw bytes.
int32_t ReadI32(const void* p);
void WriteI32(void* p, int32_t v);
double ReadF64(const void* p);
void WriteF64(void* p, double v);

// One host request as the module sent it.
struct ReceivedRequest {
  int32_t typeId;
  uint32_t handle;
  int32_t code;
  std::vector<uint8_t> record;  // the first Size bytes, as received (before the answer)
  bool hadRecord;
  bool hadResultPointer;
};

// Answers one request: returns the Boolean; may write out fields into `record`.
using RequestHandler = std::function<bool(uint32_t handle, uint8_t* record)>;

class Harness {
 public:
  explicit Harness(const std::string& modulePath = ModuleLibrary::DefaultModulePath());
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  ModuleLibrary& Library() { return library_; }

  // PT_Initialize with this harness's callback (or none).
  int32_t Initialize(int32_t* rc = nullptr, uintptr_t appHandle = 0x1234, bool withCallback = true);
  int32_t Finalize(int32_t* rc = nullptr);
  bool Running() const { return running_; }
  int32_t TypeId() const { return typeId_; }
  const char* TypeName() const { return typeName_; }

  int32_t Send(uint32_t handle, int32_t code, void* record, int32_t* rc = nullptr);
  int32_t Send(uint32_t handle, int32_t code, RecordBuilder& record, int32_t* rc = nullptr) {
    return Send(handle, code, record.data(), rc);
  }

  // Creates a blank with message 2; returns its handle (0 on failure).
  uint32_t CreateBlank(uint32_t hostHandle, uint32_t session, int32_t keyLo = 1, int32_t keyHi = 0,
                       std::string_view state = {}, int32_t* rc = nullptr);
  bool FreeObject(uint32_t handle, int32_t* rc = nullptr);

  // Handlers per request code; an unhandled request answers `defaultAnswer`.
  void On(int32_t code, RequestHandler handler) { handlers_[code] = std::move(handler); }
  void Off(int32_t code) { handlers_.erase(code); }
  bool defaultAnswer = false;

  std::vector<ReceivedRequest> requests;
  // Requests received with this code.
  std::vector<const ReceivedRequest*> RequestsWith(int32_t code) const;
  void ClearRequests() { requests.clear(); }

 private:
  static int32_t PT_CALL Callback(int32_t typeId, uint32_t handle, int32_t code, void* record,
                                  int32_t* rc);
  ModuleLibrary library_;
  std::map<int32_t, RequestHandler> handlers_;
  bool running_ = false;
  int32_t typeId_ = 0;
  const char* typeName_ = nullptr;
};

}  // namespace pt::host
