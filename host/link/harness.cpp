/*
 * Loads a module library, calls it through its exports and answers the requests it sends back. A
 * message goes down through Send with a little-endian record; when the module calls Callback, the
 * request is logged first and then handed to the handler registered for its code. The callback
 * receives no harness pointer, so it finds its harness through one process-wide pointer, set by
 * the constructor and again by Initialize. With several harnesses alive, the latest to do either
 * receives the requests.
 */
#include "link/harness.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

#include "link/host_paths.h"

namespace pt::host {
namespace {
Harness* gCurrent = nullptr;
}

int32_t ReadI32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  // Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                              uint32_t{b[3]} << 24);
}

void WriteI32(void* p, int32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
}

double ReadF64(const void* p) {
  uint64_t bits = 0;
  const auto* b = static_cast<const uint8_t*>(p);
  // Runs from the highest byte down, so b[0] ends in the lowest bits whatever the machine's byte
  // order; memcpy then reinterprets the bits as a double.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

void WriteF64(void* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
}

std::string ModuleLibrary::DefaultModulePath() {
  return FindModulePath();
}

ModuleLibrary::ModuleLibrary(const std::string& path) {
  // RTLD_NOW makes an unresolved function fail here, where dlerror can explain it, and not at its
  // first call; RTLD_LOCAL keeps the module's symbols from resolving references in libraries
  // loaded later.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* err = dlerror();
    error_ = err != nullptr ? err : "cannot load " + path;
    return;
  }
  Initialize = reinterpret_cast<PT_InitializeFn>(dlsym(handle_, "PT_Initialize"));
  Finalize = reinterpret_cast<PT_FinalizeFn>(dlsym(handle_, "PT_Finalize"));
  ProcessMessage = reinterpret_cast<PT_ProcessMessageFn>(dlsym(handle_, "PT_ProcessMessage"));
  FindResource = reinterpret_cast<PT_FindResourceFn>(dlsym(handle_, "PT_FindResource"));
  // FindResource may stay null, the other three may not. Resetting handle_ makes Loaded() false
  // and keeps the destructor from closing the library twice.
  if (Initialize == nullptr || Finalize == nullptr || ProcessMessage == nullptr) {
    error_ = path + " does not export PT_Initialize, PT_Finalize and PT_ProcessMessage";
    dlclose(handle_);
    handle_ = nullptr;
  }
}

ModuleLibrary::~ModuleLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

RecordBuilder::RecordBuilder(size_t size, int32_t declaredSize) : bytes_(size, 0) {
  // A negative declaredSize means the real size. Any other value is stored as given, so
  // RecordBuilder(16, 8) makes 16 bytes that claim to be 8. Under four bytes there is no room for
  // the field and none is written.
  if (size >= 4)
    WriteI32(bytes_.data(), declaredSize >= 0 ? declaredSize : static_cast<int32_t>(size));
}

RecordBuilder& RecordBuilder::I32(size_t offset, int32_t v) {
  // at() is asked for the last of the four bytes, so a write across the end throws before anything
  // is stored: in 16 bytes, offset 12 checks index 15 and passes, 13 checks 16 and throws.
  WriteI32(&bytes_.at(offset + 3) - 3, v);
  return *this;
}
RecordBuilder& RecordBuilder::U8(size_t offset, uint8_t v) {
  bytes_.at(offset) = v;
  return *this;
}
RecordBuilder& RecordBuilder::F64(size_t offset, double v) {
  WriteF64(&bytes_.at(offset + 7) - 7, v);
  return *this;
}
RecordBuilder& RecordBuilder::Bytes(size_t offset, const void* data, size_t n) {
  // Returns before the range check and memcpy, so an empty text with a null pointer is accepted.
  if (n == 0) return *this;
  if (offset + n > bytes_.size()) throw std::out_of_range("record too small");
  std::memcpy(bytes_.data() + offset, data, n);
  return *this;
}
RecordBuilder& RecordBuilder::Text(size_t offset, std::string_view text) {
  Bytes(offset, text.data(), text.size());
  // The terminator needs one byte beyond the text; a text that reaches the record's last byte
  // makes at() throw.
  bytes_.at(offset + text.size()) = 0;
  return *this;
}
int32_t RecordBuilder::GetI32(size_t offset) const {
  return ReadI32(&bytes_.at(offset + 3) - 3);
}
double RecordBuilder::GetF64(size_t offset) const {
  return ReadF64(&bytes_.at(offset + 7) - 7);
}
std::string RecordBuilder::GetText(size_t offset, size_t maxLength) const {
  std::string s;
  for (size_t i = offset; i < bytes_.size() && i < offset + maxLength && bytes_[i] != 0; ++i) {
    s.push_back(static_cast<char>(bytes_[i]));
  }
  return s;
}

Harness::Harness(const std::string& modulePath) : library_(modulePath) {
  // Throws before gCurrent is set, so a failed load leaves an earlier harness in place.
  if (!library_.Loaded()) throw std::runtime_error(library_.Error());
  gCurrent = this;
}

Harness::~Harness() {
  // Runs while gCurrent is still set and library_ still loaded, so requests the module sends while
  // shutting down are logged and answered.
  if (running_) Finalize();
  // An older harness must not clear the pointer of a newer one.
  if (gCurrent == this) gCurrent = nullptr;
}

int32_t PT_CALL Harness::Callback(int32_t typeId, uint32_t handle, int32_t code, void* record,
                                  int32_t* rc) {
  Harness* self = gCurrent;
  if (self == nullptr) return 0;
  ReceivedRequest req{typeId, handle, code, {}, record != nullptr, rc != nullptr};
  if (record != nullptr) {
    // The record's first four bytes are its length, and that many bytes are copied, so a record
    // must really be as long as it declares.
    uint32_t size = static_cast<uint32_t>(ReadI32(record));
    const auto* bytes = static_cast<const uint8_t*>(record);
    req.record.assign(bytes, bytes + size);
  }
  // Logged before the handler runs, so unhandled requests appear too, and requests caused by a
  // handler's own messages come after the one it is answering.
  self->requests.push_back(std::move(req));
  auto it = self->handlers_.find(code);
  if (it == self->handlers_.end()) return self->defaultAnswer ? 1 : 0;
  // Copy: a handler may replace handlers while it runs.
  RequestHandler handler = it->second;
  return handler(handle, static_cast<uint8_t*>(record)) ? 1 : 0;
}

int32_t Harness::Initialize(int32_t* rc, uintptr_t appHandle, bool withCallback) {
  gCurrent = this;
  int32_t result = library_.Initialize(appHandle, &typeId_, &typeName_,
                                       withCallback ? &Harness::Callback : nullptr, rc);
  // Set whatever the module answered, so the destructor calls Finalize even after an Initialize
  // that reported failure.
  running_ = true;
  return result;
}

int32_t Harness::Finalize(int32_t* rc) {
  running_ = false;
  return library_.Finalize(rc);
}

int32_t Harness::Send(uint32_t handle, int32_t code, void* record, int32_t* rc) {
  return library_.ProcessMessage(handle, code, record, rc);
}

uint32_t Harness::CreateBlank(uint32_t hostHandle, uint32_t session, int32_t keyLo, int32_t keyHi,
                              std::string_view state, int32_t* rc) {
  // The record is enlarged by the state, so its size field covers both parts and the data offset
  // counts from the record's start.
  RecordBuilder r(PT_SIZE_CREATE_BLANK + state.size());
  r.I32(PT_M_CREATE_BLANK_HOST_HANDLE, static_cast<int32_t>(hostHandle));
  r.I32(PT_M_CREATE_BLANK_SESSION, static_cast<int32_t>(session));
  r.I32(PT_M_CREATE_BLANK_KEY_LO, keyLo).I32(PT_M_CREATE_BLANK_KEY_HI, keyHi);
  if (!state.empty()) {
    // The saved state right behind the record's own fields.
    r.I32(PT_M_CREATE_BLANK_DATA_LENGTH, static_cast<int32_t>(state.size()));
    r.I32(PT_M_CREATE_BLANK_DATA_OFFSET, PT_SIZE_CREATE_BLANK);
    r.Bytes(PT_SIZE_CREATE_BLANK, state.data(), state.size());
  }
  if (Send(0, PT_MSG_CREATE_BLANK, r, rc) == 0) return 0;
  // The module answers in the same record, so the handle is read after the call and only when it
  // succeeded.
  return static_cast<uint32_t>(r.GetI32(PT_M_CREATE_BLANK_HANDLE));
}

bool Harness::FreeObject(uint32_t handle, int32_t* rc) {
  return Send(handle, PT_MSG_FREE_OBJECT, nullptr, rc) != 0;
}

// The pointers refer into `requests` and hold only until the next request is logged or the log is
// cleared.
std::vector<const ReceivedRequest*> Harness::RequestsWith(int32_t code) const {
  std::vector<const ReceivedRequest*> out;
  for (const auto& r : requests) {
    if (r.code == code) out.push_back(&r);
  }
  return out;
}

}  // namespace pt::host
