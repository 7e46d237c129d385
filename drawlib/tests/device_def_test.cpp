/*
 * Checks the device definition writers and readers against each other. The fixture writes machines
 * into the VEKMACHI index and data files under a temporary root. The tests then read raw bytes
 * back at fixed offsets, or call device_machine_read and the per-record readers. Some index files
 * are rewritten by hand so that entries point past the data, at negative records or at duplicates.
 * Failure notes are gathered from a TestMonitor through TracedBy, which also requires that nothing
 * reached standard output.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/dbgprt/tests/test_monitor.h"
#include "base/devdef/device_def.h"
#include "drawlib/device_def_writer.h"
#include "drawlib/tests/device_fixture.h"
#include "drawlib/tests/record_bytes.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

using recordbytes::F32;
using recordbytes::I16;
using recordbytes::I32;

using DeviceDefTest = DeviceRootTest;

// The readers' notes go to the debug trace, never to standard output (a
// program's own): the texts `read` traced, once the one holding `last` came.
std::string TracedBy(TestMonitor& monitor, const std::function<void()>& read, const std::string& last) {
  // Only arrivals after this count belong to `read`, so traces left by earlier reads on the same
  // monitor are skipped.
  const size_t before = monitor.arrivals().size();
  CaptureStdout();
  read();
  EXPECT_EQ(GetCapturedStdout(), "");
  std::string texts;
  // Arrivals can come after `read` returns. Each of up to 50 rounds rebuilds the text from
  // `before` and waits, with a limit of 200, for one more arrival. It stops early once `last` is
  // seen; otherwise it returns whatever arrived.
  for (int round = 0; round < 50; ++round) {
    texts.clear();
    const std::vector<TestMonitor::Arrival> all = monitor.arrivals();
    for (size_t k = before; k < all.size(); ++k) texts += all[k].text;
    if (texts.find(last) != std::string::npos) break;
    monitor.waitFor(all.size() + 1, 200);
  }
  return texts;
}

TEST_F(DeviceDefTest, WritersLayTheFieldsAtTheirOffsets) {
  // Machine a is record 0 and b is record 1 in each file, and records are 256 bytes, so b's fields
  // sit at 256 + offset.
  VekMachiMachine a = Machine(101, 8026, 2, 4, "ABC");
  VekMachiMachine b = Machine(102, 61, 1, 2);
  b.def.common.connection_kind = 10;
  // Sheet kind k sets bit k % 8 of byte 80 + k / 8. Kind 1 shows as 0x02 at 80 and kind 10 as 0x04
  // at 81.
  VekDevDef_SetSheetKind(&b.def, 1);
  VekDevDef_SetSheetKind(&b.def, 10);
  VekDevDef_SetText(b.def.common.roll_frame_name, sizeof b.def.common.roll_frame_name, "ROLLFRAME");
  b.def.prm.width_mm = 1189.0f;
  b.def.prm.height_mm = 841.0f;
  b.def.prm.dot_pitch_mm = 0.025f;
  b.def.pen.pen_count = 8;
  b.def.pen.uses_pen_no = 1;
  b.def.pen.dot_stocker = 8;
  VekDevDef_SetHolder(&b.def, 9);
  VekDevDef_AllowThick(&b.def, 9, 3);
  VekDevDef_AllowColor(&b.def, 20, 9);
  VekDevDef_SetFeedKind(&b.def, 1);
  VekDevDef_SetMaterial(&b.def, 10);
  WriteMachines({a, b});

  const std::string idx = Bytes("VEKMACHI.IDX");
  // The index has two 12-byte entries, each a 32-bit id followed by four 16-bit record numbers. So
  // b's id is at 12 and its four record numbers, each 1, are at 16..22.
  ASSERT_EQ(idx.size(), 24u);
  EXPECT_EQ(I32(idx, 12), 102);
  for (int field = 0; field < 4; ++field) EXPECT_EQ(I16(idx, 16 + 2 * field), 1);

  const std::string com = Bytes("VEKMACHI.COM");
  ASSERT_EQ(com.size(), 512u);
  EXPECT_EQ(I32(com, 0), 8026);
  // Text fields are length-prefixed: byte 8 holds 3, then come the three letters, then a zero.
  EXPECT_EQ(com.substr(8, 5), std::string("\x03" "ABC\0", 5));
  EXPECT_EQ(I32(com, 256), 61);
  EXPECT_EQ(com[256 + 52], 1);
  EXPECT_EQ(com[256 + 54], 10);
  EXPECT_EQ(static_cast<unsigned char>(com[256 + 80]), 0x02);  // kind 1
  EXPECT_EQ(static_cast<unsigned char>(com[256 + 81]), 0x04);  // kind 10
  EXPECT_EQ(com[256 + 83], 1);
  EXPECT_EQ(com[256 + 84], 2);
  // The roll frame name is also length-prefixed: a length of 9 at 137, followed by the text.
  EXPECT_EQ(com.substr(256 + 137, 10), std::string("\x09ROLLFRAME"));

  const std::string prm = Bytes("VEKMACHI.PRM");
  // In b's PRM record the width is at 0, the height at 4 and the dot pitch at 96.
  EXPECT_EQ(F32(prm, 256 + 0), 1189.0f);
  EXPECT_EQ(F32(prm, 256 + 4), 841.0f);
  EXPECT_EQ(F32(prm, 256 + 96), 0.025f);

  const std::string pen = Bytes("VEKMACHI.PEN");
  EXPECT_EQ(pen[256 + 0], 8);
  EXPECT_EQ(pen[256 + 34], 1);
  EXPECT_EQ(pen[256 + 35], 8);
  EXPECT_EQ(pen[256 + 75], 1);                                  // holder 9's flag
  EXPECT_EQ(static_cast<unsigned char>(pen[256 + 77]), 0x08);   // its thickness 3
  EXPECT_EQ(static_cast<unsigned char>(pen[256 + 125]), 0x02);  // holder 20 colour 9
  EXPECT_EQ(static_cast<unsigned char>(pen[256 + 112]), 0x02);  // feed kind 1
  EXPECT_EQ(static_cast<unsigned char>(pen[256 + 114]), 0x04);  // material 10
  EXPECT_EQ(Bytes("VEKMACHI.FON").size(), 512u);
}

TEST_F(DeviceDefTest, ReadsEveryRecordOfAMachine) {
  VekMachiMachine m = Machine(8651, 8551, 2, 1, "ＲＩＰ装置");
  m.def.prm.width_mm = 1189.0f;
  m.def.pen.dot_stocker = 3;
  // Byte 255 is the last byte of a 256-byte font record, so a short copy would miss it.
  m.def.font.bytes[255] = 0x5A;
  // Another machine comes first, which puts 8651 at record 1. The reader must therefore follow the
  // index rather than take record 0.
  WriteMachines({Machine(101, 8026), m});

  VekDeviceDef def;
  CaptureStdout();
  // device_machine_read returns 1 when every record was read; the failure cases below return 0.
  ASSERT_EQ(device_machine_read(8651, &def), 1);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(VekDevDef_ModelCode(&def), 8551);
  EXPECT_STREQ(VekDevDef_Name(&def), "ＲＩＰ装置");
  EXPECT_STREQ(VekDevDef_ShortName(&def), "TEST");
  EXPECT_EQ(VekDevDef_OutputKind(&def), 1);
  EXPECT_EQ(VekDevDef_PaperWidthMm(&def), 1189.0);
  EXPECT_EQ(VekDevDef_DotStocker(&def), 3);
  EXPECT_EQ(def.font.bytes[255], 0x5A);
  EXPECT_TRUE(VekDevDef_IsPrintingDevice(&def));
  EXPECT_TRUE(VekDevDef_HasDeviceMain(&def));
}

// A name of 32 characters fills its field: the text moves to 8..39 and the
// zero lands on 40, the last byte of the field.
TEST_F(DeviceDefTest, FullLengthNameEndsAtByte40) {
  const std::string name(32, 'N');
  VekMachiMachine m = Machine(1, 1, 2, 4, name.c_str());
  m.def.common.short_name[0] = 'S';  // the byte after the field stays
  std::memset(m.def.common.short_name, 0, sizeof m.def.common.short_name);
  // short_name is rewritten as length 1 and 'Q' at byte 41. Reading it back as "Q" shows that the
  // zero placed at 40 did not spill into it.
  m.def.common.short_name[0] = 1;
  m.def.common.short_name[1] = 'Q';
  WriteMachines({m});
  // The length byte of 32 confirms that the writer kept the whole name.
  ASSERT_EQ(Bytes("VEKMACHI.COM")[8], 32);

  unsigned char record[256];
  int status = 1;
  // status starts at 1, so a reader that never sets it would be caught; 0 means the machine was
  // found.
  device_common_read(1, record, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record) + 8, 32), name);
  EXPECT_EQ(record[40], 0);
  EXPECT_STREQ(reinterpret_cast<char*>(record) + 41, "Q");
}

// A length byte of 255 is cut to its field: no byte outside it changes.
TEST_F(DeviceDefTest, OverlongLengthByteStaysInsideItsField) {
  VekMachiMachine m = Machine(1, 1);
  std::memset(m.def.common.roll_frame_name, 'x', sizeof m.def.common.roll_frame_name);
  // With a length byte of 255, the text read back stops at the 12 bytes that follow it in the
  // field.
  m.def.common.roll_frame_name[0] = static_cast<char>(255);
  // reserved150 comes right after the field, so keeping it at 0xAB shows that the reader wrote
  // nothing past the field.
  std::memset(m.def.common.reserved150, 0xAB, sizeof m.def.common.reserved150);
  m.def.prm.reserved100[36] = 0x77;  // byte 392 of the device record
  WriteMachines({m});

  VekDeviceDef def;
  ASSERT_EQ(device_machine_read(1, &def), 1);
  EXPECT_EQ(std::string(VekDevDef_RollFrameName(&def)), std::string(12, 'x'));
  for (uint8_t byte : def.common.reserved150) ASSERT_EQ(byte, 0xAB);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&def)[392], 0x77);
}

TEST_F(DeviceDefTest, CutLastIndexEntryIsUnknown) {
  WriteMachines({Machine(101, 1), Machine(555, 2)});
  const std::string idx = Bytes("VEKMACHI.IDX");
  // Only 18 of the 24 bytes are kept, so the second entry keeps its id and loses its last three
  // record numbers. Machine 555 then reads as unknown, while 101, still whole, reads as before.
  ASSERT_EQ(VekMachi_WriteBytes(VekPath("VEKMACHI.IDX").c_str(), idx.data(), 18), 1);
  unsigned char record[256];
  int status = 0;
  CaptureStdout();
  device_common_read(555, record, &status);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(status, -1);
  device_common_read(101, record, &status);
  EXPECT_EQ(status, 0);
}

TEST_F(DeviceDefTest, FirstOfTwoEntriesWinsAndRecordZeroIsTheFirst) {
  WriteMachines({Machine(7, 1111), Machine(8, 2222)});
  // Machine 7 is listed twice. The first entry, at record 1 (model 2222), wins over the later one.
  // Machine 9 points at record 0 and gets 1111, so 0 is a real record, not an empty marker.
  const VekMachIdxEntry index[] = {{7, 1, 1, 1, 1}, {7, 0, 0, 0, 0}, {9, 0, 0, 0, 0}};
  ASSERT_EQ(VekMachi_WriteIndex(VekPath("VEKMACHI.IDX").c_str(), index, 3), 1);
  VekDeviceDef def;
  ASSERT_EQ(device_machine_read(7, &def), 1);
  EXPECT_EQ(VekDevDef_ModelCode(&def), 2222);
  ASSERT_EQ(device_machine_read(9, &def), 1);
  EXPECT_EQ(VekDevDef_ModelCode(&def), 1111);
}

// A record past the data and a negative record number fail as the reader's
// seek or read, and the caller names the reader that failed.
TEST_F(DeviceDefTest, BadRecordNumbersFail) {
  WriteMachines({Machine(1, 1)});
  // Each entry breaks one reader. Record 5 or 1 lies past the single written record, so fread
  // fails; -1 or -32768 makes fseek fail. The expected text is the full trace for that case.
  struct Case {
    VekMachIdxEntry entry;
    const char* output;
  } cases[] = {
      {{1, 0, 5, 0, 0}, "device_prm_read fread Error\ndevice_prm_read Error=-1 \n"},
      {{1, 0, 0, -1, 0}, "device_stkhold_read fseek Error\ndevice_stkhold_read Error=-1 \n"},
      {{1, 0, 0, 0, 1}, "device_strfont_read fread Error\ndevice_strfont_read Error=-1 \n"},
      {{1, -32768, 0, 0, 0}, "d_common_read !fseek\ndevice_common_read Error=-1 \n"},
  };
  // Every expectation below compares traced text, so the test stops unless the monitor is serving.
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  for (const Case& c : cases) {
    ASSERT_EQ(VekMachi_WriteIndex(VekPath("VEKMACHI.IDX").c_str(), &c.entry, 1), 1);
    VekDeviceDef def;
    // The wait ends at the "Error=-1" line, which is the last line each case expects.
    EXPECT_EQ(TracedBy(monitor, [&] { EXPECT_EQ(device_machine_read(1, &def), 0); }, "Error=-1"), c.output);
  }
  unsigned char record[256];
  int status = 0;
  // Called directly, device_prm_read with record -1 traces only its own fseek line, with no Error=
  // summary line, and sets status to -1.
  const VekMachIdxEntry negative = {1, 0, -1, 0, 0};
  ASSERT_EQ(VekMachi_WriteIndex(VekPath("VEKMACHI.IDX").c_str(), &negative, 1), 1);
  EXPECT_EQ(TracedBy(monitor, [&] { device_prm_read(1, record, &status); }, "fseek"), "device_prm_read fseek Error\n");
  EXPECT_EQ(status, -1);
}

TEST_F(DeviceDefTest, UnknownMachineLeavesAnEmptyRecord) {
  WriteMachines({Machine(1, 1)});
  unsigned char record[256];
  // The record is prefilled with 0xEE so that the zero check shows all 256 bytes were cleared.
  std::memset(record, 0xEE, sizeof record);
  int status = 0;
  device_common_read(4242, record, &status);
  EXPECT_EQ(status, -1);
  for (unsigned char byte : record) ASSERT_EQ(byte, 0);
  device_common_read(4242, record, nullptr);  // no status word: no crash

  VekDeviceDef def;
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  // For an unknown id, device_machine_read traces only the common reader's summary and returns 0.
  EXPECT_EQ(TracedBy(monitor, [&] { EXPECT_EQ(device_machine_read(4242, &def), 0); }, "Error=-1"),
            "device_common_read Error=-1 \n");
}

TEST_F(DeviceDefTest, MissingFilesSayWhichReaderFailed) {
  unsigned char record[256];
  int status = 0;
  TestMonitor monitor;
  ASSERT_TRUE(monitor.serving());
  // No machines are written, so the files are absent and each reader traces an fopen failure. The
  // common reader's line also carries the mid and the paths in brackets.
  const std::string out = TracedBy(
      monitor,
      [&] {
        device_common_read(5, record, &status);
        device_prm_read(5, record, &status);
        device_stkhold_read(5, record, &status);
        device_strfont_read(5, record, &status);
      },
      "device_strfont_read");
  // The path depends on the temporary root, so only the line's start and the file name's tail are
  // matched.
  EXPECT_EQ(out.rfind("d_common_read !fopen mid=5 [", 0), 0u) << out;
  EXPECT_NE(out.find("VEKMACHI.IDX][", 0), std::string::npos);
  EXPECT_NE(out.find("]\ndevice_prm_read fopen Error\ndevice_stkhold_read fopen Error\n"
                     "device_strfont_read fopen Error\n"),
            std::string::npos);
  // status holds the -1 left by the last reader called.
  EXPECT_EQ(status, -1);
}

TEST_F(DeviceDefTest, ChangedFileIsSeenAtTheNextLookup) {
  WriteMachines({Machine(1, 61)});
  VekDeviceDef def;
  ASSERT_EQ(device_machine_read(1, &def), 1);
  EXPECT_EQ(VekDevDef_ModelCode(&def), 61);
  // Rewriting the files between two reads must change the result, so each lookup sees the files as
  // they are at that moment.
  WriteMachines({Machine(1, 63)});
  ASSERT_EQ(device_machine_read(1, &def), 1);
  EXPECT_EQ(VekDevDef_ModelCode(&def), 63);
}

TEST(DeviceDefText, SetTextCutsOnACharacterBoundary) {
  char field[1 + 10];
  VekDevDef_SetText(field, sizeof field, "ABCDEFGHI亜");  // 9 + 2 bytes: the kanji does not fit
  // The field is one length byte plus 10. The nine ASCII bytes fit, but the two-byte character
  // would need 11, so it is dropped whole and the byte after the text is zeroed.
  EXPECT_EQ(field[0], 9);
  EXPECT_EQ(std::string(field + 1, 9), "ABCDEFGHI");
  EXPECT_EQ(field[10], 0);
}

}  // namespace
