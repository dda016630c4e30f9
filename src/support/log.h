// The module's log: hourly files Logs/YYYY_MM_DD/HH_<module file>.log beside
// the host executable, one line per write, optionally handed first to the
// log-server client library, which may take the line instead of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/library.h"
#include "platform/lock.h"

namespace pt {

// A line with its line break is written with at most this many bytes.
constexpr size_t kMaxLogLine = 8191;

class tCustomLog {
 public:
  virtual ~tCustomLog() = default;
  virtual bool WriteTimed(std::string_view text) = 0;

 protected:
  CriticalSection FLock;
};

class tFileLog : public tCustomLog {
 public:
  explicit tFileLog(std::string fileName) : FFileName(std::move(fileName)) {}
  bool WriteTimed(std::string_view text) override;
  virtual std::string GetFileName() { return FFileName; }
  virtual bool WriteTimedTo(std::string_view text, std::string_view prefix);
  virtual bool Write(std::string_view text);
  virtual bool WriteTo(std::string_view text, std::string_view prefix);

 protected:
  // Opens the file for appending, writes one line, closes the file.
  bool WriteLine(std::string_view text, std::string_view prefix, bool timed);
  std::string FFileName;
};

// A file log whose file name is a date-time format of the current time.
class tTimeSeparatedFileLog : public tFileLog {
 public:
  explicit tTimeSeparatedFileLog(std::string pattern)
      : tFileLog(std::string()), FPattern(std::move(pattern)) {}
  // Formats the pattern with the current time and creates the missing folders;
  // empty when they cannot be created.
  std::string GetFileName() override;

 protected:
  std::string FPattern;
};

// The module's log: a time-separated file log that hands each line first to
// the log-server client library when one is configured.
class tUniLog : public tTimeSeparatedFileLog {
 public:
  using InitializeFn = int32_t(PT_LIBRARY_CALL*)(const char* argument, int32_t value);
  using FinalizeFn = void(PT_LIBRARY_CALL*)();
  using SendMessageFn = int32_t(PT_LIBRARY_CALL*)(double time, const char* hostExe,
                                                  const char* module, const char* prefix,
                                                  const char* text);

  tUniLog(std::string pattern, const std::string& serverArgument);
  ~tUniLog() override;

  bool WriteTimed(std::string_view text) override;
  bool WriteTimedTo(std::string_view text, std::string_view prefix) override;
  bool Write(std::string_view text) override;
  bool WriteTo(std::string_view text, std::string_view prefix) override;

  bool HasServer() const { return FSendMessage != nullptr; }
  uint8_t LastAnswer() const { return FLastAnswer; }

 private:
  // True when the server took the line.
  bool SendToServer(std::string_view text, std::string_view prefix, bool timed);

  LibraryHandle FLibrary = nullptr;
  InitializeFn FInitialize = nullptr;
  FinalizeFn FFinalize = nullptr;
  SendMessageFn FSendMessage = nullptr;
  uint8_t FLastAnswer = 0;
};

// The file name pattern of the module log for a host folder (with its
// trailing separator) and the module's file name.
std::string ModuleLogPattern(std::string_view hostFolder, std::string_view moduleFileName);

// Loads a library by name; when that fails and the name has no folder part,
// from the host executable's folder.
LibraryHandle LoadModuleLibrary(const std::string& fileName);

void OpenModuleLog();
void CloseModuleLog();
// The folder that holds the module's log folders (Logs beside the host executable), with its
// trailing separator; empty when the host executable is unknown. Nothing else is written.
std::string ModuleLogFolder();
// False when there is no log or the write raised an error.
bool LogMessage(std::string_view text);
tUniLog* GetModuleLog();

}  // namespace pt
