/*
 * Tests for the block sender: a file must go out as a 2048-byte header followed by its bytes in
 * 2048-byte blocks, with the last block padded with zeros, and a receiver must store exactly those
 * bytes. Both sinks accept every write and keep what they see: one keeps the bytes, the other
 * counts them and can run a file change during the first write. A file that shrinks or grows while
 * it is sent must stop the send, and so must a file too large for the size field.
 */
#include <filesystem>
#include <fstream>
#include <functional>

#include "spooler/transfer/tests/throw_fixture.h"
#include "spooler/transfer/throw_send.h"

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
  for (size_t size : {0u, 1u, 4096u, 4097u, 70000u}) {
    std::string data(size, '\0');
    // A varying pattern, so a block stored in the wrong place would not compare equal.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 13 + 1);
    std::ofstream(root_.dir() + "/src.bin", std::ios::binary) << data;
    Sink sink;
    VekThrowFileHeader header{};
    std::memcpy(header.tag, "FILEINF", 8);
    header.file_id = kThrowDrawing;
    std::strcpy(header.path, "D:\\src\\A.001");
    ASSERT_EQ(VekThrow_SendFileBlocks(sink, &header, "C:\\src.bin"), VekThrowSendResult::kSent);
    // Rounds up to whole blocks: 4097 bytes give (4097+2047)/2048 = 3 blocks, and 0 bytes give
    // none.
    size_t blocks = (size + 2047) / 2048;
    // The extra block is the header, so an empty file still sends 2048 bytes.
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
  // A missing source is reported before anything is written, not even the header.
  EXPECT_EQ(VekThrow_SendFileBlocks(sink, &header, "C:\\missing.bin"), VekThrowSendResult::kMissing);
  EXPECT_TRUE(sink.bytes.empty());
}

// A file that changes while it is sent, or is too large for the size field,
// never goes as a different file: the send stops (the job aborts).
TEST_F(ReceptionTest, AFileChangingWhileSentOrTooLargeStopsTheSend) {
  const std::string path = root_.dir() + "/src.bin";
  // Runs `change` once, after the file header went out.
  class ChangingSink : public VekThrowStream {
   public:
    explicit ChangingSink(std::function<void()> change) : change_(std::move(change)) {}
    size_t Read(void*, size_t) override { return 0; }
    bool Write(const void*, size_t count) override {
      written += count;
      // exchange clears change_ before calling it, so the change runs on the first write only.
      if (change_) std::exchange(change_, nullptr)();
      return true;
    }
    size_t written = 0;

   private:
    std::function<void()> change_;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    VekThrowSendResult want;
  } cases[] = {
      {"ends early", [&] { std::filesystem::resize_file(path, 5000); }, VekThrowSendResult::kChanged},
      {"grows", [&] { std::ofstream(path, std::ios::binary | std::ios::app) << "more"; }, VekThrowSendResult::kChanged},
  };
  for (const Case& c : cases) {
    // Rewritten for each case, so the previous case's shrink or growth does not carry over.
    std::ofstream(path, std::ios::binary) << std::string(200000, 'f');
    ChangingSink sink(c.change);
    VekThrowFileHeader header{};
    EXPECT_EQ(VekThrow_SendFileBlocks(sink, &header, "C:\\src.bin"), c.want) << c.name;
  }
  // 2^31 bytes (sparse) do not fit the size field: refused before a block.
  { std::ofstream(path, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(path, 2147483648ull);
  ChangingSink sink(nullptr);
  VekThrowFileHeader header{};
  EXPECT_EQ(VekThrow_SendFileBlocks(sink, &header, "C:\\src.bin"), VekThrowSendResult::kTooLarge);
  // Zero bytes written shows the refusal came before the header as well.
  EXPECT_EQ(sink.written, 0u);
  std::filesystem::remove(path);
}

}  // namespace
