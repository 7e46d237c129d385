// DEVMODE: the layout, long names, imports of outside settings, merges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/print/devmode.h"
#include "platform/print/tests/print_fixture.h"
#include "platform/print/winspool.h"

// The public name field keeps 31 bytes and a terminator: a 31-byte name fits and leaves
// dmReserved1 at 0, while a 32-byte name sets dmReserved1 to 1, keeps only its first 31 bytes in
// dmDeviceName and still reads back whole through Prn_DevModeName.
TEST(DevMode, LongNamesLiveInTheDriverArea) {
  DEVMODEA dm;
  Prn_DevModeClear(&dm);
  std::string n31(31, 'a'), n32(32, 'b');
  ASSERT_TRUE(Prn_DevModeSetName(&dm, n31.c_str()));
  EXPECT_EQ(dm.dmReserved1, 0u);
  EXPECT_EQ(Prn_DevModeName(dm), n31);
  ASSERT_TRUE(Prn_DevModeSetName(&dm, n32.c_str()));
  EXPECT_EQ(dm.dmReserved1, 1u);
  EXPECT_EQ(std::string(dm.dmDeviceName), n32.substr(0, 31));
  EXPECT_EQ(Prn_DevModeName(dm), n32);
  // A cut never splits a double-byte character: "あ" x 16 is 32 bytes.
  std::string kana;
  for (int i = 0; i < 16; ++i) kana += "あ";
  ASSERT_TRUE(Prn_DevModeSetName(&dm, kana.c_str()));
  // Sixteen two-byte characters make 32 bytes; a cut at 31 would split the sixteenth, so the
  // public field keeps fifteen of them, 30 bytes.
  EXPECT_EQ(std::strlen(dm.dmDeviceName), 30u);
  EXPECT_EQ(Prn_DevModeName(dm), kana);
  EXPECT_FALSE(Prn_DevModeSetName(&dm, std::string(256, 'x').c_str()));
  // Another nonzero value (an atom of old files) means the public name.
  dm.dmReserved1 = 0xC001;
  EXPECT_EQ(Prn_DevModeName(dm), kana.substr(0, 30));
}

TEST(DevMode, ImportChecksSizesAndRebuildsForeignAreas) {
  DEVMODEA ours;
  Prn_DevModeClear(&ours);
  Prn_DevModeSetName(&ours, std::string(40, 'n').c_str());
  ours.dmPaperSize = 8;
  DEVMODEA out;
  EXPECT_TRUE(Prn_DevModeImport(&ours, sizeof ours, &out));
  EXPECT_EQ(Prn_DevModeName(out), std::string(40, 'n'));
  // One byte short of sizeof ours, the bytes end before the driver area that dmDriverExtra
  // announces.
  EXPECT_FALSE(Prn_DevModeImport(&ours, sizeof ours - 1, &out)) << "driver area beyond the bytes";
  DEVMODEA wrong = ours;
  // The same bytes with only dmSize changed to 220 are refused.
  wrong.dmSize = 220;
  EXPECT_FALSE(Prn_DevModeImport(&wrong, sizeof wrong, &out));

  // A foreign driver area of 8 bytes: public part kept, ours rebuilt, the
  // unterminated name ended inside its field.
  unsigned char foreign[164];
  // The buffer is the 156 public bytes and 8 foreign ones: the 32-byte name field is all 'Z' with
  // no terminator, and the WORD at offset 38 (dmDriverExtra) says 8.
  std::memcpy(foreign, &ours, 156);
  std::memset(foreign, 'Z', 32);
  WORD extra = 8;
  std::memcpy(foreign + 38, &extra, 2);
  std::memset(foreign + 156, 0x7F, 8);
  ASSERT_TRUE(Prn_DevModeImport(foreign, sizeof foreign, &out));
  // Import keeps the public paper size but replaces the foreign area with ours, so dmDriverExtra
  // becomes kDevModeDriverExtra, dmReserved1 is 0, the options start at 0 and the name is ended
  // after 31 of its 32 bytes.
  EXPECT_EQ(out.dmDriverExtra, kDevModeDriverExtra);
  EXPECT_TRUE(Prn_DevModeHasOurArea(out));
  EXPECT_EQ(out.dmPaperSize, 8);
  EXPECT_EQ(out.dmReserved1, 0u);
  EXPECT_EQ(Prn_DevModeName(out), std::string(31, 'Z'));
  EXPECT_EQ(out.vkOptions[0], 0);
}

class DevModeMerge : public PrintRoot {};

TEST_F(DevModeMerge, UnknownPaperFallsBackOthersAreValidated) {
  // The fixture's "VEK PDF" lists A4, A3, B4 JIS and Letter with A4 as default-media, so its
  // default DEVMODE has paper 9, one copy and portrait.
  auto p = Prn_FindPrinter("VEK PDF");
  ASSERT_TRUE(p);
  DEVMODEA dm, in;
  Prn_DefaultDevMode(*p, &dm);
  EXPECT_EQ(dm.dmPaperSize, 9);
  EXPECT_EQ(dm.dmCopies, 1);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
  Prn_DevModeClear(&in);
  in.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES | DM_COLOR | DM_DUPLEX;
  in.dmPaperSize = 66;  // A2: not this printer's
  in.dmOrientation = 2;
  in.dmCopies = 3;
  in.dmColor = 1;
  in.dmDuplex = 2;  // no duplex unit
  // Each field flagged in dmFields is checked on its own: A2 (66) is not in this printer's list so
  // paper stays 9, duplex 2 falls to 1, while orientation, copies and color take the asked values.
  Prn_MergeDevMode(*p, in, &dm);
  EXPECT_EQ(dm.dmPaperSize, 9) << "A2 asked of an A4/A3 printer keeps its default";
  EXPECT_EQ(dm.dmOrientation, 2);
  EXPECT_EQ(dm.dmCopies, 3);
  EXPECT_EQ(dm.dmColor, 1);
  EXPECT_EQ(dm.dmDuplex, 1);
  in.dmPaperSize = 8;
  in.dmCopies = 0;
  in.dmOrientation = 7;
  // Paper 8 is in the list and also sets vkMedia to its PWG name; copies 0 and orientation 7 are
  // out of range, so the 3 and 2 of the last merge remain.
  Prn_MergeDevMode(*p, in, &dm);
  EXPECT_EQ(dm.dmPaperSize, 8);
  EXPECT_STREQ(dm.vkMedia, "iso_a3_297x420mm");
  EXPECT_EQ(dm.dmCopies, 3);
  EXPECT_EQ(dm.dmOrientation, 2);
}
