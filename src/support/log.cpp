/*
 * Writes log lines to a file chosen by the clock, or hands them to an optional client library
 * first. A tUniLog write calls SendToServer and falls back to the tFileLog method of the same name
 * when the library is absent or answers zero. All file writes meet in WriteLine, which asks the
 * virtual GetFileName for the current name. OpenModuleLog creates the single module log from the
 * host's settings and must run before LogMessage has anything to write to; CloseModuleLog deletes
 * it.
 */
#include "support/log.h"

#include <cstdio>
#include <mutex>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "support/clock.h"
#include "support/date_format.h"

namespace pt {
namespace {

tUniLog* gModuleLog = nullptr;
std::string gHostExeName;
std::string gModuleFileName;

// The log-server library: "LogClient" with the platform's library extension.
std::string LogClientName() {
  return PlatformLibraryName("LogClient");
}

}  // namespace

bool tFileLog::WriteTimed(std::string_view text) {
  return WriteLine(text, {}, true);
}
bool tFileLog::WriteTimedTo(std::string_view text, std::string_view prefix) {
  return WriteLine(text, prefix, true);
}
bool tFileLog::Write(std::string_view text) {
  return WriteLine(text, {}, false);
}
bool tFileLog::WriteTo(std::string_view text, std::string_view prefix) {
  return WriteLine(text, prefix, false);
}

bool tFileLog::WriteLine(std::string_view text, std::string_view prefix, bool timed) {
  std::lock_guard<CriticalSection> guard(FLock);
  std::string name = GetFileName();
  if (name.empty()) return false;
  if (!prefix.empty()) {
    // Prefix "net" turns Logs/x/09_m.log into Logs/x/net_09_m.log, in the same folder.
    name = ExtractFilePath(name) + std::string(prefix) + "_" + ExtractFileName(name);
  }
  std::string line;
  if (timed) line = FormatDateTime("HH:NN:SS.ZZZ ", Now());
  line.append(text);
  line.append("\r\n");
  // The limit includes the time stamp and the line break: untimed text fits whole up to 8189
  // bytes.
  if (line.size() > kMaxLogLine) line.resize(kMaxLogLine);
  std::FILE* f = std::fopen(name.c_str(), "ab");
  if (f == nullptr) return false;
  bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  // fclose writes out buffered bytes, so the line has succeeded only when this call does too.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

std::string tTimeSeparatedFileLog::GetFileName() {
  std::string name = FormatDateTime(FPattern, Now());
  FFileName = ForceDirectories(ExtractFilePath(name)) ? name : std::string();
  return FFileName;
}

tUniLog::tUniLog(std::string pattern, const std::string& serverArgument)
    : tTimeSeparatedFileLog(std::move(pattern)) {
  if (serverArgument.empty()) return;
  FLibrary = LoadModuleLibrary(LogClientName());
  if (FLibrary == nullptr) return;
  FInitialize = reinterpret_cast<InitializeFn>(GetLibraryFunction(FLibrary, "DLL_Initialize"));
  FFinalize = reinterpret_cast<FinalizeFn>(GetLibraryFunction(FLibrary, "DLL_Finalize"));
  FSendMessage =
      reinterpret_cast<SendMessageFn>(GetLibraryFunction(FLibrary, "DLL_MessageToLogServer"));
  // The library is kept only with all three functions; clearing every pointer keeps the destructor
  // from finalizing it or freeing it again.
  if (FInitialize == nullptr || FFinalize == nullptr || FSendMessage == nullptr) {
    FreeLibraryFile(FLibrary);
    FLibrary = nullptr;
    FInitialize = nullptr;
    FFinalize = nullptr;
    FSendMessage = nullptr;
    return;
  }
  // Kept for LastAnswer alone; lines are sent whatever it is.
  FLastAnswer = static_cast<uint8_t>(FInitialize(serverArgument.c_str(), 500) & 0xFF);
}

tUniLog::~tUniLog() {
  if (FFinalize != nullptr) {
    FFinalize();
    FreeLibraryFile(FLibrary);
  }
}

bool tUniLog::SendToServer(std::string_view text, std::string_view prefix, bool timed) {
  if (FSendMessage == nullptr) return false;
  double time = timed ? Now() : 0.0;
  // The copies give the zero-terminated strings the library takes; a view need not end in a zero.
  std::string line(text), pre(prefix);
  // Only the low byte counts, so an answer of 256 becomes 0 and the line goes to the file.
  FLastAnswer = static_cast<uint8_t>(
      FSendMessage(time, gHostExeName.c_str(), gModuleFileName.c_str(), pre.c_str(), line.c_str()) &
      0xFF);
  return FLastAnswer != 0;
}

bool tUniLog::WriteTimed(std::string_view text) {
  // The qualified call skips virtual dispatch, which would lead back here.
  return SendToServer(text, {}, true) || tFileLog::WriteTimed(text);
}
bool tUniLog::WriteTimedTo(std::string_view text, std::string_view prefix) {
  return SendToServer(text, prefix, true) || tFileLog::WriteTimedTo(text, prefix);
}
bool tUniLog::Write(std::string_view text) {
  return SendToServer(text, {}, false) || tFileLog::Write(text);
}
bool tUniLog::WriteTo(std::string_view text, std::string_view prefix) {
  return SendToServer(text, prefix, false) || tFileLog::WriteTo(text, prefix);
}

// Quotes mark literal text and leave only the date fields bare, so letters in the folder name are
// not read as fields. Folder /app/ and module m.so give
// "/app/Logs/"YYYY"_"MM"_"DD"/"HH"_m.so.log".
std::string ModuleLogPattern(std::string_view hostFolder, std::string_view moduleFileName) {
  const std::string d(1, kPathDelim);
  std::string p;
  p += '"';
  p += hostFolder;
  p += "Logs" + d + "\"YYYY\"_\"MM\"_\"DD\"" + d + "\"HH\"_";
  p += moduleFileName;
  p += ".log\"";
  return p;
}

LibraryHandle LoadModuleLibrary(const std::string& fileName) {
  LibraryHandle lib = LoadLibraryFile(fileName);
  if (lib == nullptr && fileName.find(kPathDelim) == std::string::npos) {
    std::string folder = ExtractFilePath(HostExePath());
    if (!folder.empty()) lib = LoadLibraryFile(folder + fileName);
  }
  return lib;
}

std::string ModuleLogFolder() {
  const std::string folder = ExtractFilePath(HostExePath());
  return folder.empty() ? std::string() : folder + "Logs" + kPathDelim;
}

void OpenModuleLog() {
  if (gModuleLog != nullptr) return;
  try {
    std::string hostExe = HostExePath();
    gHostExeName = ExtractFileName(hostExe);
    gModuleFileName = ExtractFileName(GetModulePath());
    if (gModuleFileName.empty()) return;
    std::string pattern = ModuleLogPattern(ExtractFilePath(hostExe), gModuleFileName);
    std::string argument =
        IniFile(ChangeFileExt(hostExe, ".ini")).ReadString("Debug", gModuleFileName, "");
    gModuleLog = new tUniLog(pattern, argument);
  } catch (...) {
    gModuleLog = nullptr;
  }
}

void CloseModuleLog() {
  tUniLog* log = gModuleLog;
  // Cleared before the delete, so a LogMessage made meanwhile finds no log.
  gModuleLog = nullptr;
  try {
    delete log;
  } catch (...) {
  }
}

bool LogMessage(std::string_view text) {
  if (gModuleLog == nullptr) return false;
  try {
    // The result of WriteTimed is dropped: true means that no exception came, not that the line
    // was stored.
    gModuleLog->WriteTimed(text);
    return true;
  } catch (...) {
    return false;
  }
}

tUniLog* GetModuleLog() {
  return gModuleLog;
}

}  // namespace pt
