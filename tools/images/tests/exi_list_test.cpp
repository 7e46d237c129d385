#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "drawlib/paste_records.h"
#include "maker/drawdb/drawing.h"
#include "maker/drawdb/format.h"
#include "tools/images/exi_list.h"

namespace {

class ExiList : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vek-exi-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A drawing of `count` pasted images.
  std::string Drawing(int count) {
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    for (int i = 0; i < count; ++i) {
      PasteRecord p{};
      p.kind = 20, p.layer = 1, p.x = 100 * i;
      std::snprintf(p.path, sizeof p.path, "C:\\IMG\\P%d.BMP", i);
      DrawDb_Append(&d, reinterpret_cast<const uint8_t*>(&p), sizeof p);
    }
    DrawDb_SetHeaderI16(&d, drawdb_hdr::kPasteCount, static_cast<int16_t>(count));
    const std::string path = dir_ + "/D" + std::to_string(count) + ".DRW";
    std::string why;
    EXPECT_TRUE(DrawDb_Save(path, d, &why)) << why;
    return path;
  }
  static VekExiEntry Entry(int16_t hue, uint8_t mask, float gamma) {
    VekExiEntry e{};
    e.hue_shift = hue, e.channel_mask = mask, e.gamma = gamma, e.binarisation = 2;
    return e;
  }
  static bool Same(const VekExiEntry& a, const VekExiEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  std::string dir_;
};

TEST_F(ExiList, FewImagesLiveInTheSlotsAlone) {
  const std::string drawing = Drawing(3);
  VekPrintCondition sheet{};
  sheet.image_slots[6] = Entry(30, 1, 1.8f);  // entry 7: kept though no image uses it
  VekExiList* list = VekExi_Load(drawing.c_str(), &sheet);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->slot_count, 11);
  EXPECT_EQ(list->file_count, 0);
  VekExiEntry e{};
  ASSERT_EQ(VekExi_GetEntry(list, &e, 7), 1);
  EXPECT_TRUE(Same(e, Entry(30, 1, 1.8f)));
  EXPECT_EQ(VekExi_GetEntry(list, &e, 12), 0);
  EXPECT_EQ(VekExi_GetEntry(list, nullptr, 0), 0);

  // No file entries: saving leaves an existing file and the bit alone.
  const std::string exi = dir_ + "/D3.EXI";
  std::ofstream(exi) << "old";
  sheet.file_flags = kVekFileFlagImageList;
  const VekExiEntry changed = Entry(5, 4, 0);
  ASSERT_EQ(VekExi_SetEntry(list, &changed, 2), 1);
  ASSERT_EQ(VekExi_Save(list), 1);
  EXPECT_TRUE(Same(sheet.image_slots[1], Entry(5, 4, 0)));
  EXPECT_EQ(std::filesystem::file_size(exi), 3u);
  EXPECT_EQ(sheet.file_flags, kVekFileFlagImageList);
  VekExi_Free(list);
  EXPECT_EQ(VekExi_Save(list), 0);  // a freed list is refused, never read
}

TEST_F(ExiList, ImagesPastTheSlotsGoToTheFileWhole) {
  const std::string drawing = Drawing(14);
  VekPrintCondition sheet{};
  VekExiList* list = VekExi_Load(drawing.c_str(), &sheet);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->file_count, 4);  // 15 entries: the background and 14 pastes
  VekExiEntry e{};
  ASSERT_EQ(VekExi_GetEntry(list, &e, 15), 1);
  VekExiEntry defaults{};
  defaults.channel_mask = 7;
  EXPECT_TRUE(Same(e, defaults));  // no file yet
  EXPECT_EQ(VekExi_GetEntry(list, &e, 16), 0);
  EXPECT_EQ(VekExi_SetEntry(list, &e, 16), 0);

  const VekExiEntry first = Entry(-20, 6, 2.2f), last = Entry(90, 3, 0.5f);
  ASSERT_EQ(VekExi_SetEntry(list, &first, 12), 1);
  ASSERT_EQ(VekExi_SetEntry(list, &last, 15), 1);
  ASSERT_EQ(VekExi_Save(list), 1);
  VekExi_Free(list);
  const std::string exi = dir_ + "/D14.EXI";
  ASSERT_EQ(std::filesystem::file_size(exi), 4096u);
  EXPECT_NE(sheet.file_flags & kVekFileFlagImageList, 0);
  EXPECT_FALSE(std::filesystem::exists(exi + ".$$$"));

  // Read back: each entry at the start of its 1024-byte record.
  VekExiList* again = VekExi_Load(drawing.c_str(), &sheet);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(VekExi_GetEntry(again, &e, 12), 1);
  EXPECT_TRUE(Same(e, Entry(-20, 6, 2.2f)));
  ASSERT_EQ(VekExi_GetEntry(again, &e, 15), 1);
  EXPECT_TRUE(Same(e, Entry(90, 3, 0.5f)));
  VekExi_Free(again);
}

TEST_F(ExiList, AFileThatCannotBeWrittenKeepsTheOldOneAndTheBit) {
  const std::string drawing = Drawing(12);
  VekPrintCondition sheet{};
  VekExiList* list = VekExi_Load(drawing.c_str(), &sheet);
  ASSERT_NE(list, nullptr);
  // A folder where the temporary file would go: the write fails.
  const std::string exi = dir_ + "/D12.EXI";
  std::filesystem::create_directory(exi + ".$$$");
  EXPECT_EQ(VekExi_Save(list), 0);
  EXPECT_EQ(sheet.file_flags & kVekFileFlagImageList, 0);
  EXPECT_FALSE(std::filesystem::exists(exi));
  VekExi_Free(list);

  EXPECT_EQ(VekExi_Load(nullptr, &sheet), nullptr);
  EXPECT_EQ(VekExi_Load(drawing.c_str(), nullptr), nullptr);
  EXPECT_EQ(VekExi_Load((dir_ + "/none.DRW").c_str(), &sheet), nullptr);
}

// A file cut inside its last record still gives that image the settings
// its bytes hold, field by whole field, and the next save writes them back
// rather than defaults over them.
TEST_F(ExiList, AFileCutInItsLastRecordKeepsWhatItHolds) {
  const std::string drawing = Drawing(14);  // entries 12..15 in the file
  const std::string exi = dir_ + "/D14.EXI";
  const VekExiEntry stored[4] = {Entry(11, 1, 1.1f), Entry(12, 2, 1.2f), Entry(13, 3, 1.3f), Entry(-14, 5, 1.4f)};
  VekExiEntry defaults{};
  defaults.channel_mask = 7;
  VekExiEntry up_to_mask = defaults;  // hue, saturation, brightness and mask: gamma is cut
  up_to_mask.hue_shift = -14, up_to_mask.channel_mask = 5;
  VekExiEntry up_to_gamma = stored[3];  // only the binarisation is cut
  up_to_gamma.binarisation = 0;
  struct Case {
    size_t last_bytes;
    VekExiEntry last_read;
  } cases[] = {{1024, stored[3]}, {10, stored[3]}, {9, up_to_gamma}, {7, up_to_mask}, {1, defaults}, {0, defaults}};
  for (const Case& c : cases) {
    SCOPED_TRACE("last record of " + std::to_string(c.last_bytes) + " bytes");
    const VekExiEntry& last_read = c.last_read;
    std::string bytes(4 * 1024, '\0');
    for (int i = 0; i < 4; ++i) std::memcpy(&bytes[i * 1024], &stored[i], sizeof stored[i]);
    bytes.resize(3 * 1024 + c.last_bytes);
    std::ofstream(exi, std::ios::binary | std::ios::trunc) << bytes;

    VekPrintCondition sheet{};
    VekExiList* list = VekExi_Load(drawing.c_str(), &sheet);
    ASSERT_NE(list, nullptr);
    VekExiEntry e{};
    for (int n = 12; n <= 14; ++n) {
      ASSERT_EQ(VekExi_GetEntry(list, &e, n), 1);
      EXPECT_TRUE(Same(e, stored[n - 12])) << n;
    }
    ASSERT_EQ(VekExi_GetEntry(list, &e, 15), 1);
    EXPECT_TRUE(Same(e, last_read));

    ASSERT_EQ(VekExi_Save(list), 1);
    VekExi_Free(list);
    std::ifstream in(exi, std::ios::binary);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(written.size(), 4096u);
    EXPECT_EQ(std::memcmp(written.data() + 3 * 1024, &last_read, sizeof last_read), 0);
  }
}

// A save that runs out of file size (RLIMIT_FSIZE) keeps the old .EXI
// whole and leaves the sheet's bit as it was. The limit is set in a child,
// which answers in its exit code: 1 for a refused save, 2 more for the bit.
TEST_F(ExiList, ASaveOverTheFileSizeLimitKeepsTheOldFile) {
  const std::string drawing = Drawing(13);
  const std::string exi = dir_ + "/D13.EXI";
  std::ofstream(exi, std::ios::binary) << std::string(3 * 1024, 'o');
  const std::string old = std::string(3 * 1024, 'o');
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    VekPrintCondition sheet{};
    VekExiList* list = VekExi_Load(drawing.c_str(), &sheet);
    if (!list) _exit(9);
    VekExi_SetEntry(list, &list->sheet->image_slots[0], 13);
    const rlimit limit{1024, 1024};
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    const int saved = VekExi_Save(list);
    _exit((saved == 0 ? 1 : 0) + ((sheet.file_flags & kVekFileFlagImageList) ? 2 : 0));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(exi, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_TRUE(entry.path() == exi || entry.path().extension() == ".DRW") << entry.path();
}

}  // namespace
