// What the reception does beyond storing a sheet's files: the default
// printer property file of printer-driver machines, and the background
// image and calculation-sheet steps of the maker's programs that submit
// directly (sender kinds 10 and 11).
#include "maker/devinfo/devinfo_writer.h"
#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/sample_files.h"
#include "spooler/drawing_head.h"
#include "spooler/transfer/tests/throw_fixture.h"
#include "spooler/sheetdefs/sheet_defaults.h"

namespace {

// A zeroed print sheet except for the machine it names, so each case differs only in that id.
VekPrintCondition SheetFor(int machine_id) {
  VekPrintCondition sheet{};
  sheet.machine_id = machine_id;
  return sheet;
}

// Any other size, such as the 9 bytes of "<missing>", gives a zeroed record, so a missing file
// fails the value checks instead of reading past the bytes.
VekPrintCondition PrintSheetOnDisk(const std::string& bytes) {
  VekPrintCondition sheet{};
  if (bytes.size() == sizeof sheet) std::memcpy(&sheet, bytes.data(), sizeof sheet);
  return sheet;
}

class ReceptionStepsTest : public ReceptionTest {
 protected:
  // Every machine gets a default property file in cabinet/2, so only the DEVINFO.INI table decides
  // who is given one. Machine 102 has no row there.
  void SetUp() override {
    ReceptionTest::SetUp();
    // 101 and 12003 print through a printer driver, 102 does not.
    DevInfRow rows[2]{};
    rows[0].mid = 101;
    rows[0].printdriver = 1;
    rows[1].mid = 12003;
    rows[1].printdriver = 1;
    std::filesystem::create_directories(root_.dir() + "/vek");
    ASSERT_EQ(DevInf_WriteTable((root_.dir() + "/vek/DEVINFO.INI").c_str(), rows, 2), 1);
    std::filesystem::create_directories(root_.dir() + "/cabinet/2");
    for (int mid : {101, 12003, 102})
      std::ofstream(root_.dir() + "/cabinet/2/Pr" + std::to_string(mid) + ".000", std::ios::binary) << kDefaultPpt;
  }
  static constexpr const char* kDefaultPpt = "the machine's default printer properties";
};

TEST_F(ReceptionStepsTest, PrinterDriverMachinesGetTheDefaultPrinterProperties) {
  struct Case {
    const char* name;
    int machine_id;
    bool own_ppt;
    bool gets_default;
  } cases[] = {
      {"printer driver, no .PPT", 101, false, true},
      {"printer driver, own .PPT", 101, true, false},
      {"the PDF maker's session machine", 12003, false, false},
      {"no printer driver", 102, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireJob wire;
    // With its own .PPT the first sheet carries three files instead of two.
    wire.Header(kVekSheetDrawing, c.own_ppt ? 3 : 2, 2).PrintSheet(SheetFor(c.machine_id)).File(kThrowDrawing, "one");
    if (c.own_ppt) wire.File(kThrowPrinterProps, "sent");
    wire.Header(kVekSheetDrawing, 2, 2, 5, "SECOND").PrintSheet(SheetFor(c.machine_id)).File(kThrowDrawing, "two");
    ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
    const std::string ppt = Stored(job_->First(), ".PPT");
    // A sheet that sent its own .PPT keeps it, and the default never replaces it.
    EXPECT_EQ(ppt, c.gets_default ? kDefaultPpt : c.own_ppt ? "sent" : "<missing>");
    EXPECT_EQ(Stored(job_->Sheet(1), ".PPT"), "<missing>");  // the first sheet's only
    const bool flagged = job_->First()->print.file_flags & kVekFileFlagPrinterProperties;
    EXPECT_EQ(flagged, c.gets_default);
    // Example for the plain driver case: print sheet 2048 + "one" 3 + second print sheet 2048 +
    // "two" 3 = 4102. The default file's 40 bytes then give 4142.
    const uint64_t sent = 2048 + 3 + (c.own_ppt ? 4 : 0) + 2048 + 3;
    EXPECT_EQ(VekSheet_ReceivedBytes(job_->First()), sent + (c.gets_default ? ppt.size() : 0));
    // The print sheets on the disk are the final records.
    EXPECT_EQ(PrintSheetOnDisk(Stored(job_->First(), ".PS")).file_flags, job_->First()->print.file_flags);
    // Both sheets keep the machine id they were sent with.
    EXPECT_EQ(static_cast<int>(PrintSheetOnDisk(Stored(job_->First(), ".PS")).machine_id), c.machine_id);
    EXPECT_EQ(static_cast<int>(PrintSheetOnDisk(Stored(job_->Sheet(1), ".PS")).machine_id), c.machine_id);
  }
}

// A background image sent alone by a program that submits directly becomes
// a drawing at the sheet's base, on the machine's sheet for such drawings
// with the sender's names and choices.
TEST_F(ReceptionStepsTest, ABackgroundImageAloneBecomesADrawing) {
  const std::string bmp = root_.dir() + "/back.bmp";
  ASSERT_EQ(ImgSample_Bmp(bmp.c_str(), 64, 48, 24, false, 3780), IMGKT_OK);
  std::ifstream in(bmp, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), {});
  VekPrintCondition sent = SheetFor(102);
  std::strcpy(sent.name, "SENT NAME");
  std::strcpy(sent.name2, "SECOND NAME");
  sent.continuous = 1;
  sent.placement_state = 2;
  // 10 and 11 are the directly submitting senders. 5 is Header's default control, which stands for
  // any other sender.
  for (int control : {10, 11, 5}) {
    SCOPED_TRACE(control);
    WireJob wire;
    wire.Header(kVekSheetImage, 2, 1, control).PrintSheet(sent).File(kThrowBackground, image, "D:\\src\\BACK.BMP");
    ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
    // Every sender's image is stored as .B0, whether or not a drawing is made for it.
    EXPECT_EQ(Stored(job_->First(), ".B0"), image);
    const std::string drawing = Stored(job_->First(), ".001");
    if (control == 5) {
      EXPECT_EQ(drawing, "");  // other senders bring their drawings themselves
      continue;
    }
    ASSERT_GE(drawing.size(), size_t{kDrawingHeadSize});
    EXPECT_EQ(drawing[1886], 1);
    EXPECT_EQ(drawing[1620], 1);
    std::string base = job_->First()->drawing_path;
    base = base.substr(0, base.rfind('.'));
    // The made drawing's head names the stored .B0 beside it: the drawing path with its extension
    // replaced.
    EXPECT_STREQ(drawing.c_str() + kHeadBackgroundPath, (base + ".B0").c_str());
    const VekPrintCondition& made = job_->First()->print;
    VekPrintCondition defaults{};
    // The sheet made for the image follows the receiving machine 101's defaults for drawings, so
    // its machine id comes from there and not from the sent 102.
    ASSERT_EQ(VekPrn_QuzDefReadByKind(101, kVekSheetDrawing, 9, &defaults), 1);
    EXPECT_EQ(static_cast<int>(made.machine_id), static_cast<int>(defaults.machine_id));  // packed: by value
    EXPECT_EQ(made.drawing_flag, 1);
    // Only the first background mark is set, for the one image.
    EXPECT_EQ(std::vector<int>(made.background_marks, made.background_marks + 4), (std::vector<int>{1, 0, 0, 0}));
    // The sender's names and continuous or placement choices override those defaults.
    EXPECT_STREQ(made.name, "SENT NAME");
    EXPECT_STREQ(made.name2, "SECOND NAME");
    EXPECT_EQ(made.continuous, 1);
    EXPECT_EQ(made.placement_state, 2);
    EXPECT_EQ(PrintSheetOnDisk(Stored(job_->First(), ".PS")).drawing_flag, 1);
  }
  // A drawing the sheet brought stays as it came.
  WireJob wire;
  // Control 10 again, but the sheet brings its own drawing, so no drawing is made from the image.
  wire.Header(kVekSheetDrawing, 3, 1, 10).PrintSheet(sent).File(kThrowDrawing, "own drawing");
  wire.File(kThrowBackground, image, "D:\\src\\BACK.BMP");
  ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
  EXPECT_EQ(Stored(job_->First(), ".001"), "own drawing");
  EXPECT_STREQ(job_->First()->print.name, "SENT NAME");
}

TEST_F(ReceptionStepsTest, MachineFivesCalculationSheetsTakeTheDefaultPenMode) {
  VekPrintCondition defaults{};
  ASSERT_EQ(VekPrn_QuzDefReadByKind(5, kVekSheetCalc, 0, &defaults), 1);
  VekPrintCondition sent = SheetFor(5);
  // XOR with a nonzero byte always changes the value, so the sent pen mode differs from the
  // default whatever the default is.
  sent.calc_pen_mode2 = static_cast<uint8_t>(defaults.calc_pen_mode2 ^ 0x5A);
  struct Case {
    int machine_id, control, kind;
    bool takes;
  } cases[] = {{5, 10, kVekSheetCalc, true}, {5, 11, kVekSheetCalc, true}, {5, 5, kVekSheetCalc, false},
               {101, 10, kVekSheetCalc, false}, {5, 10, kVekSheetDrawing, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.machine_id) + " " + std::to_string(c.control) + " " + std::to_string(c.kind));
    // The receiving machine changes per case while the sent sheet still names 5. The case for 101
    // shows that the receiver's machine decides.
    rx_.machine_id = c.machine_id;
    WireJob wire;
    // Calculation sheets carry a calculation record in place of a drawing.
    wire.Header(c.kind, 2, 1, c.control).PrintSheet(sent).File(c.kind == kVekSheetCalc ? kThrowCalcRecord : kThrowDrawing, "x");
    ASSERT_EQ(Receive(wire), VekThrowResult::kJob);
    // Only machine 5 receiving a calculation sheet from sender 10 or 11 gets the default pen mode.
    // Every other case keeps the sent one.
    EXPECT_EQ(job_->First()->print.calc_pen_mode2, c.takes ? defaults.calc_pen_mode2 : sent.calc_pen_mode2);
  }
}

}  // namespace
