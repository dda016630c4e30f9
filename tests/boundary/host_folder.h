// HostFolder: while alive, the host executable lives in a folder of its own
// (PT_HOST_EXE points into it), so the module's log and settings land there.
// Declare it before the harness in a fixture: the module starts inside it and
// is stopped before the folder goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pt::host {

class HostFolder {
 public:
  HostFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("pt_host_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(path_);
    setenv("PT_HOST_EXE", (path_ / "host").string().c_str(), 1);
  }
  ~HostFolder() {
    unsetenv("PT_HOST_EXE");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Every line the module logged here, from every hour file.
  std::string LogText() const {
    std::string all;
    std::error_code ec;
    if (!std::filesystem::is_directory(path_ / "Logs", ec)) return all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_ / "Logs", ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace pt::host
