// Which queue a machine prints to: PRNDRV.INI's substitutes and forced
// printers, the port map, the binding data and the Distiller printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "maker/prnbind/q0prnst.h"
#include "platform/kernel/modules.h"
#include "platform/user/msgbox.h"
#include "spooler/printers/port_binding.h"
#include "spooler/printers/tests/printers_root.h"

namespace {

// Every message box the responder sees is kept here as "caption|text". It is a function-local
// static so Note can reach it without a fixture, and SetUp empties it before each test.
std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

// Takes the place of the message box: it records the box and answers IDOK, so the code under test
// carries on without a user. Tests count the boxes to tell a silent failure from a reported one.
int Note(HWND, const char* text, const char* caption, UINT) {
  Boxes().push_back(std::string(caption) + "|" + text);
  return IDOK;
}

class PortBinding : public PrintersRoot {
 protected:
  void SetUp() override {
    PrintersRoot::SetUp();
    // Clearing the list comes after the base SetUp and before the responder is installed, so each
    // test sees only its own boxes.
    Boxes().clear();
    Ui_SetMsgBoxResponder(Note);
  }
  void TearDown() override {
    // The responder is removed before the base TearDown so that later suites do not write into
    // Boxes.
    Ui_SetMsgBoxResponder(nullptr);
    PrintersRoot::TearDown();
  }
  // Little-endian u32 appended.
  static void Put(std::string* s, uint32_t v) { s->append(reinterpret_cast<const char*>(&v), 4); }
  // A record-list image of these items.
  static std::string Image(const std::vector<std::string>& items) {
    // The image is a 24-byte header of six words: a fixed first word, zero, the table's offset 24,
    // the table's size, the data's offset and the data's size. The header is followed by one
    // length word per item and then the items back to back. For example, items of 5 and 3 bytes
    // give an 8-byte table, data at 32 holding 8 bytes, and a 40-byte image.
    std::string table, data;
    for (const auto& item : items) {
      Put(&table, static_cast<uint32_t>(item.size()));
      data += item;
    }
    std::string image;
    Put(&image, 0x11111115u);
    Put(&image, 0);
    Put(&image, 24);
    Put(&image, static_cast<uint32_t>(table.size()));
    Put(&image, static_cast<uint32_t>(24 + table.size()));
    Put(&image, static_cast<uint32_t>(data.size()));
    return image + table + data;
  }
  // A bound printer: 13 parts (texts with their zero), then 8 values.
  static std::string Bound(const std::string& name, const std::string& port) {
    // Only item 1 (the name) and item 3 (the port) carry text, each with its terminating zero.
    // Items 13 to 20 are four zero bytes each, and the other items have length 0.
    std::vector<std::string> items(21);
    items[1] = name + '\0';
    items[3] = port + '\0';
    for (int i = 13; i < 21; ++i) items[i] = std::string(4, '\0');
    return Image(items);
  }
  void WriteBinding(const std::vector<std::string>& records) {
    // The binding file is itself a record list whose records are images made by Bound.
    std::ofstream(root_ + "/cabinet/2/PrnBind.BIN", std::ios::binary) << Image(records);
  }
};

TEST_F(PortBinding, SubstituteEntriesResolveToInstalledThenBoundPrinters) {
  // Entries are split at commas and trimmed of spaces and tabs, and empty ones are skipped. For
  // 102, "nowhere" names no installed printer, and "office" then matches part of "Office Laser"
  // without regard to case.
  WriteDriverIni("[SUBSTITUTE_PRNDRV]\r\n102 =  nowhere ,\t office \r\n101 = ,, Far Away\r\n");
  WriteBinding({Bound("Far Away Printer", "LPT1:")});
  char name[256];
  EXPECT_EQ(VekPort_SubstitutePrinter(102, name), 1);
  EXPECT_STREQ(name, "Office Laser");
  EXPECT_EQ(VekPort_SubstitutePrinter(101, name), 1);  // only the binding data knows it (with case)
  EXPECT_STREQ(name, "Far Away Printer");
  // A machine with no line in the section gives 0 and an emptied name.
  EXPECT_EQ(VekPort_SubstitutePrinter(103, name), 0);
  EXPECT_STREQ(name, "");
  // Entries are counted from 1 and come back trimmed; asking past the last entry gives 0.
  EXPECT_EQ(VekPort_SubstituteEntry(102, 1, name), 1);
  EXPECT_STREQ(name, "nowhere");
  EXPECT_EQ(VekPort_SubstituteEntry(102, 2, name), 1);
  EXPECT_STREQ(name, "office");
  EXPECT_EQ(VekPort_SubstituteEntry(102, 3, name), 0);
}

TEST_F(PortBinding, BindingDataSkipsDamagedRecordsAndComparesWithCase) {
  std::string broken = Bound("Broken Printer", "X");
  // Cutting the image to 30 bytes leaves only its header and part of its length table. That first
  // record is skipped, and the search goes on to the second one.
  broken.resize(30);
  WriteBinding({broken, Bound("Second Printer", "LPT1:")});
  VekPrnBinding b;
  EXPECT_EQ(VekPort_FindBoundPrinter("Printer", &b), 1);
  EXPECT_EQ(b.printer, "Second Printer");
  EXPECT_EQ(b.port, "LPT1:");
  // Names in the binding data are compared with case, so "second" misses "Second Printer".
  EXPECT_EQ(VekPort_FindBoundPrinter("second", &b), 0);
  // When the file is not a record list, nothing is found.
  std::ofstream(root_ + "/cabinet/2/PrnBind.BIN", std::ios::binary) << "not an image";
  EXPECT_EQ(VekPort_FindBoundPrinter("Printer", &b), 0);
}

// The binding file first; else the binding library, which answers even
// with nothing; the resource library's stock data only without it.
TEST_F(PortBinding, BindingDataComesFromTheFileThenTheLibraryThenTheResources) {
  VekPrnBinding b;
  // With no binding file, the library's own data file under vek answers.
  std::ofstream(root_ + "/vek/Q0PRNST.BIN", std::ios::binary) << Image({Bound("Library Printer", "LPT3:")});
  EXPECT_EQ(VekPort_FindBoundPrinter("Library", &b), 1);
  EXPECT_EQ(b.port, "LPT3:");
  WriteBinding({Bound("File Printer", "LPT1:")});
  // Once the binding file exists, the library's printers are no longer seen at all.
  EXPECT_EQ(VekPort_FindBoundPrinter("Library", &b), 0);
  EXPECT_EQ(VekPort_FindBoundPrinter("File", &b), 1);

  std::remove((root_ + "/cabinet/2/PrnBind.BIN").c_str());
  std::remove((root_ + "/vek/Q0PRNST.BIN").c_str());
  // The library answers even when it has no data, so the stock record is not reached.
  EXPECT_EQ(VekPort_FindBoundPrinter("VEK-EMF", &b), 0) << "the library is there: no stock data";

  // With the library module gone, the resource library's stock data supplies VEK-EMF on FILE:.
  ASSERT_TRUE(Kernel_RemoveBuiltinModule(kPrnStModuleName));
  EXPECT_EQ(VekPort_FindBoundPrinter("EMF", &b), 1);
  EXPECT_EQ(b.printer, "VEK-EMF");
  EXPECT_EQ(b.port, "FILE:");
  char name[256];
  WriteDriverIni("[SUBSTITUTE_PRNDRV]\r\n101 = PDF MAKER\r\n");
  // "PDF MAKER" matches no installed printer, so the substitute comes from the stock binding data.
  EXPECT_EQ(VekPort_SubstitutePrinter(101, name), 1);
  EXPECT_STREQ(name, "VEK PDF MAKER");
  // Registers the binding library again after its removal above.
  VekPrnSt_Register();
}

TEST_F(PortBinding, SubstituteComesBeforeForcedAndForcedBeforeThePortsQueue) {
  char name[256];
  // With no PRNDRV.INI, machine 102 on LPT2 gets the printer whose port is LPT2:.
  EXPECT_EQ(VekPort_FindPrinterForDevice(102, name, 1), 0);
  EXPECT_STREQ(name, "Office Laser");  // the queue on LPT2:
  WriteDriverIni("[FORCE_PRNDRV]\r\nLPT2 = VEK PDF\r\n");
  EXPECT_EQ(VekPort_FindPrinterForDevice(102, name, 1), 0);
  EXPECT_STREQ(name, "VEK PDF");
  WriteDriverIni("[FORCE_PRNDRV]\r\nLPT2 = VEK PDF\r\n[SUBSTITUTE_PRNDRV]\r\n102 = Twelve\r\n");
  // A substitute entry wins over the forced printer of the machine's port.
  EXPECT_EQ(VekPort_FindPrinterForDevice(102, name, 1), 0);
  EXPECT_STREQ(name, "Queue Twelve");
  // A printer that is found raises no box.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PortBinding, PortsOutsideTheirRangeAndKindsWithoutBinding) {
  char name[256];
  // Machine 103 is serial and fails without a box.
  EXPECT_EQ(VekPort_FindPrinterForDevice(104, name, 1), -3);  // LPT 10: ports stop at 9
  EXPECT_EQ(VekPort_FindPrinterForDevice(103, name, 1), -7);  // serial, silent
  EXPECT_EQ(VekPort_FindPrinterForDevice(999, name, 1), -1);  // no definition
  EXPECT_TRUE(Boxes().empty());
  // A machine with no line in [ports] is the one case here that shows a box.
  EXPECT_EQ(VekPort_FindPrinterForDevice(107, name, 1), -2);  // not in [ports]
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "注意|このマシン番号はポート設定されていません");
  char port[32];
  // The port name is the kind with its number, or the address for a LAN port.
  EXPECT_EQ(VekPort_PortName(103, port), 0);
  EXPECT_STREQ(port, "COM1");
  EXPECT_EQ(VekPort_PortName(102, port), 0);
  EXPECT_STREQ(port, "LPT2");
  EXPECT_EQ(VekPort_PortName(101, port), 0);
  EXPECT_STREQ(port, "127.0.0.1");
}

TEST_F(PortBinding, AnLptPortWithoutQueueFallsBackOnlyForDriverMachines) {
  char name[256];
  // No printer is bound to LPT3:, and port 0 lies outside the range.
  EXPECT_EQ(VekPort_FindLptPrinter(3, name), -5);
  EXPECT_EQ(VekPort_FindLptPrinter(0, name), -1);
  // The third argument 0 keeps the box from showing. The result is the same -4 either way.
  EXPECT_EQ(VekPort_FindPrinterForDevice(106, name, 0), -4);  // 106 prints through no driver
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(VekPort_FindPrinterForDevice(106, name, 1), -4);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("LPT3:ﾎﾟｰﾄに接続されているキューがありません。"), std::string::npos);
  // A driver machine on an empty port takes the first printer of the list.
  EXPECT_EQ(VekPort_FindPrinterForDevice(108, name, 1), 0);
  EXPECT_STREQ(name, "VEK PDF");
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(PortBinding, AnAddressMatchesOnlyAsAWholeAddress) {
  char name[256];
  const unsigned char one[4] = {10, 0, 0, 1}, twelve[4] = {10, 0, 0, 12}, tail[4] = {0, 0, 12, 0};
  EXPECT_EQ(VekPort_FindIpPrinter(one, name), -5);  // 10.0.0.12's queue is another printer's
  EXPECT_EQ(VekPort_FindIpPrinter(twelve, name), 0);
  EXPECT_STREQ(name, "Queue Twelve");
  EXPECT_EQ(VekPort_FindIpPrinter(tail, name), -5);
  // Machine 105's address has no queue, which gives -6 and one box that names the address.
  EXPECT_EQ(VekPort_FindPrinterForDevice(105, name, 1), -6);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("IPｱﾄﾞﾚｽ[10.0.0.1]に接続されているキューがありません。"), std::string::npos);
}

TEST_F(PortBinding, ALanMachineOnAPortWithoutAddressIsRefused) {
  // 105 is a LAN machine; its port 2 is a parallel port here, and port 3's
  // second address clashes with the first, so 101's line is left out.
  std::ofstream(root_ + "/vek.conf") << "[drives]\nC = .\n[network]\nnetid = 1\n[ports]\n105 = LPT 2\n"
                                        "109 = LAN 3 10.0.0.12\n101 = LAN 3 10.0.0.1\n"
                                     << kPrinters;
  // vek.conf is written directly here rather than through WriteConf, so the configuration has to
  // be reloaded by hand.
  Kernel_ConfigReload();
  char name[256], port[32];
  // The machine's interface kind is LAN, but its port is parallel, so no address can be taken from
  // it.
  EXPECT_EQ(VekPort_PortName(105, port), -5);
  EXPECT_EQ(VekPort_FindPrinterForDevice(105, name, 1), -5);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "注意|IPｱﾄﾞﾚｽが取得できません Port2 LAN0");
  EXPECT_EQ(VekPort_FindPrinterForDevice(101, name, 1), -2);
}

TEST_F(PortBinding, TheDistillerPrinterByNamePortAndDriver) {
  struct Case {
    const char* printers;
    const char* expected;
  };
  const Case cases[] = {
      {"[printer Adobe PDF A]\ntype = pdf\nport = FILE:\n[printer adobe pdf B]\ntype = pdf\nport = c:\\out\\*.pdf\n",
       "adobe pdf B"},
      {"[printer Adobe PDF A]\ntype = pdf\nport = NE00:\n[printer My Distiller]\ntype = pdf\n", "My Distiller"},
      {"[printer Adobe PDF A]\ntype = pdf\nport = NE00:\n", "Adobe PDF A"},
      {"[printer PS Out]\ntype = ps\ndriver = VEK Distiller\n[printer PDF Out]\ntype = pdf\ndriver = Adobe PDF Converter\n",
       "PDF Out"},
      {"[printer PS Out]\ntype = ps\ndriver = VEK Distiller\n", "PS Out"},
      {"[printer Plain]\ntype = pdf\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printers);
    WriteConf(c.printers);
    // The name starts as "old" so the test can see it overwritten, and emptied when no Distiller
    // printer exists.
    char name[256] = "old";
    EXPECT_EQ(VekPort_FindDistillerPrinter(name), *c.expected ? 1 : 0);
    EXPECT_STREQ(name, c.expected);
    // The check agrees with the search: 0 when a Distiller printer is found, -19092 when none is.
    EXPECT_EQ(VekPort_CheckDistillerPrinter(name), *c.expected ? 0 : -19092);
  }
}

TEST_F(PortBinding, ConverterPrintersAndTheDistillerKey) {
  WriteDriverIni("[CONVERTER_PRNDRV]\r\nEMF=QUZ @ EMF\r\nDistiller=Acrobat Distiller\r\n");
  char name[256];
  // A key other than Distiller gives the INI's value as it stands.
  EXPECT_EQ(VekPort_ConverterPrinter("EMF", name), 1);
  EXPECT_STREQ(name, "QUZ @ EMF");
  // The Distiller key takes the Distiller printer found in vek.conf rather than the INI's value,
  // and the name is emptied when there is none.
  EXPECT_EQ(VekPort_ConverterPrinter("Distiller", name), 0);  // no Distiller printer here
  EXPECT_STREQ(name, "");
  WriteConf(std::string(kPrinters) + "[printer VEK PDF MAKER]\ntype = ps\ndriver = VEK Distiller\n");
  EXPECT_EQ(VekPort_ConverterPrinter("Distiller", name), 1);
  EXPECT_STREQ(name, "VEK PDF MAKER");
  // A key with no line in the section gives 0.
  EXPECT_EQ(VekPort_ConverterPrinter("PS", name), 0);
}

}  // namespace
