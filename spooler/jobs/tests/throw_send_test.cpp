/*
 * Checks the file layout that VekThrow_SendFileBlocks writes: a 2048-byte block before the data,
 * then the file in 2048-byte blocks, with zeros filling the last one. It also checks that the
 * reception stores exactly the bytes sent, and that a missing file gives kMissing with nothing
 * written.
 */
#include <fstream>

#include "spooler/jobs/tests/throw_fixture.h"
#include "spooler/jobs/throw_send.h"

namespace {

// Collects what the sender writes.
class Sink : public VekThrowStream {
 public:
  size_t Read(void*, size_t) override { return 0; }
  bool Write(const void* buffer, size_t count) override {
    bytes.append(static_cast<const char*>(buffer), count);
    return true;
  }
  std::string bytes;
};

TEST_F(ReceptionTest, SentFilesTravelWholeWithZeroFiller) {
  // A size of 0 sends the leading block alone. 4096 fills two blocks exactly, 4097 needs a third
  // with 2047 zero bytes, and 70000 gives (70000+2047)/2048 = 35 blocks.
  for (size_t size : {0u, 1u, 4096u, 4097u, 70000u}) {
    std::string data(size, '\0');
    // The bytes vary with position, so a dropped, doubled or shifted block changes the stored
    // file.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 13 + 1);
    std::ofstream(root_.dir() + "/src.bin", std::ios::binary) << data;
    Sink sink;
    VekThrowFileHeader header{};
    std::memcpy(header.tag, "FILEINF", 8);
    header.file_id = kThrowDrawing;
    std::strcpy(header.path, "D:\\src\\A.001");
    ASSERT_EQ(VekThrow_SendFileBlocks(sink, &header, "C:\\src.bin"), VekThrowSendResult::kSent);
    size_t blocks = (size + 2047) / 2048;
    ASSERT_EQ(sink.bytes.size(), 2048 * (1 + blocks)) << size;
    EXPECT_EQ(sink.bytes.substr(2048, size), data);
    EXPECT_EQ(sink.bytes.find_first_not_of('\0', 2048 + size), std::string::npos) << "filler is zero";

    // The receiver stores exactly what was sent.
    WireJob wire;
    wire.Header(kVekSheetDrawing, 2, 1).PrintSheet().Raw(sink.bytes.data(), sink.bytes.size());
    ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
    EXPECT_EQ(Stored(job_->First(), ".001"), data);
  }
  Sink sink;
  VekThrowFileHeader header{};
  EXPECT_EQ(VekThrow_SendFileBlocks(sink, &header, "C:\\missing.bin"), VekThrowSendResult::kMissing);
  EXPECT_TRUE(sink.bytes.empty());
}

}  // namespace
