// A fresh exchange database file in a folder of its own for each test, removed afterwards, and
// query messages built byte by byte the way the module's RunQuery builds them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/exchange_db.h"
#include "link/record_io.h"
#include "pt_module.h"

namespace pt::host {

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pt_hostdb_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

// REQ_QUERY's message record around a zero-filled query record of `qsize` bytes, as RunQuery
// sends it: QLimit 0x7FFFFFFF, the key, QResult 1 and QStatus 3.
class QueryMessage {
 public:
  QueryMessage(int32_t function, size_t qsize, int32_t keyLo, int32_t keyHi)
      : bytes_(qsize + PT_QUERY_MESSAGE_EXTRA, 0) {
    RecordView m(bytes_.data(), bytes_.size());
    m.SetI32(0, static_cast<int32_t>(bytes_.size()));
    m.SetI32(PT_R_QUERY_QSIZE, static_cast<int32_t>(qsize));
    RecordView q = Query();
    q.SetI32(PT_Q_SIZE, static_cast<int32_t>(qsize));
    q.SetI32(PT_Q_FUNCTION, function);
    q.SetI32(PT_Q_LIMIT, 0x7FFFFFFF);
    q.SetI32(PT_Q_KEY_LO, keyLo);
    q.SetI32(PT_Q_KEY_HI, keyHi);
    q.SetI32(PT_Q_RESULT, 1);
    q.SetI32(PT_Q_STATUS, 3);
  }
  // The query record inside the message.
  RecordView Query() {
    return RecordView(bytes_.data() + PT_R_QUERY_RECORD, bytes_.size() - PT_R_QUERY_RECORD);
  }
  RecordView Message() { return RecordView(bytes_.data(), bytes_.size()); }
  uint8_t* data() { return bytes_.data(); }
  int32_t Status() { return Query().I32(PT_Q_STATUS); }
  int32_t Result() { return Query().I32(PT_Q_RESULT); }
  // Sets the element size in every element of an answer array, as the module does.
  void SizeElements(size_t first, size_t count, size_t elementSize) {
    RecordView q = Query();
    for (size_t i = 0; i < count; ++i)
      q.SetI32(first + i * elementSize, static_cast<int32_t>(elementSize));
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pt::host
