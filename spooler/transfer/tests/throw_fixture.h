// Jobs on the wire for the reception tests: a builder of the blocks a
// sender writes, a memory stream that answers with them, and a suite root
// with a spool folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawlib/images/paste_list.h"
#include "drawlib/paste_records.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "platform/kernel/config.h"
#include "spooler/reservations/queue_list.h"
#include "spooler/transfer/throw_block.h"
#include "spooler/transfer/throw_receive.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/tests/scratch_root.h"

// The bytes of a drawing with n pasted-image records (their paths the
// sender's own, longer than the receiver's names for them).
inline std::string PastedDrawing(const std::string& dir, int n) {
  DrawDbDrawing d;
  DrawDb_InitNewDefaults(&d);
  for (int i = 0; i < n; ++i) {
    PasteRecord p{};
    p.kind = 20, p.layer = 1, p.crop_flag = -1;
    std::snprintf(p.path, sizeof p.path, "D:\\sender\\images of the drawings sent from far away\\P%d.BMP", i + 1);
    DrawDb_Append(&d, reinterpret_cast<const uint8_t*>(&p), sizeof p);
  }
  DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, static_cast<int16_t>(n));
  std::string path = dir + "/pasted-source.drw", why;
  EXPECT_TRUE(DrawDb_Save(path, d, &why)) << why;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The paths of a drawing's pasted-image records, in order; a field with
// bytes after its text's end gives its whole bytes instead.
inline std::vector<std::string> PastedPaths(const char* drawing) {
  std::vector<std::string> paths;
  VekPasteList* list = VekDb_PasteList_Open(drawing);
  for (int n = 1; list && n <= VekImg_PasteTotal(list); ++n) {
    PasteRecord r{};
    VekDb_PasteList_Get(list, &r, n);
    const std::string field(r.path, sizeof r.path);
    PasteRecord_Terminate(&r);
    const bool clean = field.find_first_not_of('\0', std::strlen(r.path)) == std::string::npos;
    paths.push_back(clean ? std::string(r.path) : field);
  }
  if (list) VekDb_PasteList_Free(list);
  return paths;
}

class WireJob {
 public:
  // A header block of a sheet; sheets is read from the first only.
  WireJob& Header(int kind, int files, int sheets, int control = 5, const char* name = "SHEET") {
    VekThrowHeader h{};
    std::memcpy(h.tag, "HEADINF", 8);
    h.destination = 1;
    h.control = static_cast<int16_t>(control);
    h.sheet_kind = static_cast<int16_t>(kind);
    std::strcpy(reinterpret_cast<char*>(h.record_head), "D:\\src\\A.001");
    std::strcpy(reinterpret_cast<char*>(h.record_head + 81), name);
    h.file_count = static_cast<uint16_t>(files);
    h.sheet_count = static_cast<uint16_t>(sheets);
    Append(&h, sizeof h);
    return *this;
  }
  // A file header and its data blocks (zero filler).
  WireJob& File(int id, const std::string& bytes, const char* path = "D:\\src\\A.X", int command_index = 0,
                const char* tag = "FILEINF") {
    VekThrowFileHeader f{};
    std::memcpy(f.tag, tag, 8);
    f.size = static_cast<int32_t>(bytes.size());
    std::strcpy(f.path, path);
    f.file_id = static_cast<int16_t>(id);
    f.command_index = static_cast<int16_t>(command_index);
    Append(&f, sizeof f);
    std::string data = bytes;
    data.resize(static_cast<size_t>(VekThrow_BlockCount(int64_t(bytes.size()))) * kVekThrowBlockSize, '\0');
    Append(data.data(), data.size());
    return *this;
  }
  WireJob& PrintSheet() { return File(kThrowPrintSheet, std::string(2048, '\0'), "D:\\src\\A.PS"); }
  WireJob& PrintSheet(const VekPrintCondition& sheet) {
    return File(kThrowPrintSheet, std::string(reinterpret_cast<const char*>(&sheet), sizeof sheet), "D:\\src\\A.PS");
  }
  WireJob& Raw(const void* bytes, size_t count) {
    Append(bytes, count);
    return *this;
  }
  std::string bytes;

 private:
  void Append(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

// Plays the sender's bytes; keeps what the receiver writes back.
class MemoryStream : public VekThrowStream {
 public:
  explicit MemoryStream(std::string input) : input_(std::move(input)) {}
  size_t Read(void* buffer, size_t count) override {
    size_t n = std::min(count, input_.size() - pos_);
    std::memcpy(buffer, input_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Write(const void* buffer, size_t count) override {
    written.append(static_cast<const char*>(buffer), count);
    return true;
  }
  size_t Replies() const { return written.size() / 4; }
  std::string written;

 private:
  std::string input_;
  size_t pos_ = 0;
};

// Sends the blocks to machine mid's job pipe; the number of 4-byte replies
// read back (-1: no pipe).
inline int SendToJobPipe(int mid, const std::string& bytes) {
  HANDLE pipe = Nmp_OpenTimeout((std::string(kVekThrowPipePrefix) + std::to_string(mid)).c_str(), 5000);
  if (pipe == INVALID_HANDLE_VALUE) return -1;
  DWORD n = 0;
  Nmp_SetTimeout(pipe, 5000);
  Nmp_Write(pipe, bytes.data(), DWORD(bytes.size()), &n);
  int replies = 0;
  int32_t reply;
  while (Nmp_Read(pipe, &reply, 4, &n) && n == 4) ++replies;
  Nmp_Close(pipe);
  return replies;
}

class ReceptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    spool_ = root_.dir() + "/spool/101";
    std::filesystem::create_directories(spool_);
    std::filesystem::create_directories(root_.dir() + "/cabinet/1");
    VekQueue_Free();
    VekQueue_Configure(101, spool_.c_str(), 0, "PLT");
    VekQueue_SetFlushes(false);
    counted_base_ = VekQueue_CountedJobs();  // what earlier tests left counted
    rx_.machine_id = 101;
    rx_.flush = false;
    rx_.report = [this](const std::string& text) { reports_.push_back(text); };
    rx_.message = [this](const std::string& text) { messages_.push_back(text); };
    rx_.write_job_file = [](VekSheetJob* job) { return VekQueue_WriteJobFile(job); };
  }
  void TearDown() override {
    VekQueue_Free();
    VekQueue_SetFlushes(true);
  }
  VekThrowResult Receive(const WireJob& wire, MemoryStream** stream_out = nullptr, bool in_process = false) {
    stream_ = std::make_unique<MemoryStream>(wire.bytes);
    if (stream_out) *stream_out = stream_.get();
    job_.reset();
    VekThrowResult result = VekThrow_ReceiveJob(*stream_, rx_, in_process, &job_);
    if (job_) {
      // Hand the place back: these tests queue nothing.
      VekQueue_ReleaseJob();
      job_->counted = false;
    }
    return result;
  }
  // Files in the spool folder (names only, sorted).
  std::vector<std::string> SpoolFiles() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(spool_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Stored(const VekSheetRecord* record, const char* ext) const {
    std::string base = record->drawing_path;
    base = base.substr(base.rfind('\\') + 1);
    base = base.substr(0, base.rfind('.')) + ext;
    std::ifstream in(spool_ + "/" + base, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  tftest::ScratchRoot root_{"vek-throw-test"};
  std::string spool_;
  VekThrowReception rx_;
  std::vector<std::string> reports_, messages_;
  std::unique_ptr<MemoryStream> stream_;
  std::unique_ptr<VekSheetJob> job_;
  int counted_base_ = 0;
};
