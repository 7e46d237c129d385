// The document job engine in a fresh suite root: the record and print sheet
// per document and choice, each engine's files byte for byte, the stop
// flag, long paths and engines that die.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/devdef/device_def.h"
#include "docprint/docjob/doc_job.h"
#include "docprint/docjob/doc_job_internal.h"
#include "docprint/docjob/sheet_info.h"
#include "drawlib/images/image_drafts.h"
#include "drawlib/images/paste_list.h"
#include "maker/drawdb/records.h"
#include "maker/imagefile/imagefile.h"
#include "maker/imagefile/sample_files.h"
#include "maker/stepfile/q3stpprt.h"
#include "drawlib/images/image_type.h"
#include "maker/stepfile/sfc_writer.h"
#include "maker/pshpen/q2aprnsh.h"
#include "outside/xchgcad/tests/dxf_writer.h"
#include "drawlib/printer_settings.h"
#include "maker/settings/root.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_meta.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/print/printer_dc.h"
#include "platform/user/msgbox.h"
#include "spooler/down_level.h"
#include "spooler/penprops/pen_property_file.h"
#include "spooler/qdml/qdml_tool.h"
#include "spooler/state/vek_state.h"
#include "toolframe/printsheet/sheet_versions.h"
#include "toolframe/tests/scratch_root.h"

namespace fs = std::filesystem;

namespace {

struct Spawned {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> files;  // each argument's file content when it is one
};
std::vector<Spawned> g_spawned;
long long g_spawn_result = 0;
std::vector<std::string> g_boxes;

std::string ReadNative(const std::string& native) {
  std::ifstream in(native, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Native(const std::string& windows) {
  const auto native = Kernel_MapPath(windows, PathMust::Exist);
  return native ? *native : windows;
}

long long RecordSpawn(const char* program, const std::vector<std::string>& args) {
  Spawned s{program, args, {}};
  for (const std::string& a : args) s.files.push_back(ReadNative(Native(a)));
  g_spawned.push_back(s);
  return g_spawn_result;
}

int RecordBox(HWND, const char* text, const char*, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

class DocJob : public ::testing::Test {
 protected:
  void SetUp() override {
    root_dir_ = scratch_.dir() + "/root";
    std::string message;
    ASSERT_EQ(VekRoot_Init(root_dir_.c_str(), &message), 0) << message;
    setenv("VEK_ROOT", root_dir_.c_str(), 1);
    Kernel_ConfigReload();
    g_spawned.clear();
    g_boxes.clear();
    g_spawn_result = 0;
    DocJob_SetSpawnForTests(&RecordSpawn);
    Ui_SetMsgBoxResponder(&RecordBox);
    Prn_Register();  // printer information contexts, as the front end registers them
    ASSERT_EQ(Prn_GetDevMode("VEK PDF", &devmode_), 0);
    VekState_StopGetInit();
    VekState_ClaimSlot(12001);
    VekState_StopSet(12001, 0);
  }
  void TearDown() override {
    VekState_StopSet(12001, 0);
    VekState_StopGetTerm();
    DocJob_SetSpawnForTests(nullptr);
    Ui_SetMsgBoxResponder(nullptr);
    std::free(devmode_);
  }
  // A document under the root; returns its Windows path.
  std::string Document(const std::string& name, const std::string& content) {
    std::ofstream(root_dir_ + "/" + name, std::ios::binary) << content;
    return *Kernel_NativeToWindows(root_dir_ + "/" + name);
  }
  int Run(const std::string& document, int scaling, const char* title = "T") {
    PrintChoice choice = DocJob_ChoiceFor(document.c_str());
    choice.scaling = scaling;
    return DocJob_Run(document.c_str(), title, devmode_, &choice);
  }

  tftest::ScratchRoot scratch_{"vek-docjob-test"};
  std::string root_dir_;
  DEVMODEA* devmode_ = nullptr;
};

// "KEY path" lines: the path after the key.
std::string LineValue(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  return text.substr(start, text.find("\r\n", start) - start);
}

TEST_F(DocJob, TextGoesToTheTextEngineWithItsParameterFile) {
  const std::string doc = Document("letter.txt", "line\r\n");
  ASSERT_EQ(Run(doc, 3), 1);
  ASSERT_EQ(g_spawned.size(), 1u);
  const Spawned& s = g_spawned[0];
  EXPECT_EQ(s.program, "TXTPRN.EXE");
  ASSERT_EQ(s.args.size(), 2u);
  EXPECT_EQ(s.args[0], doc);
  const std::string prm = s.files[1];
  const std::string sheet = LineValue(prm, "SHEETFILE "), ppt = LineValue(prm, "PROPERTYFILE ");
  EXPECT_EQ(prm, "OUTPUT_ID PRINTER\r\nSHEETFILE " + sheet + "\r\nPROPERTYFILE " + ppt + "\r\nTERMINATE\r\n");
  EXPECT_EQ(ReadNative(Native(sheet)).size(), 2048u);
  EXPECT_FALSE(ReadNative(Native(ppt)).empty());
}

TEST_F(DocJob, DocumentsGoToTheDocumentEngineWithTheirConverter) {
  const std::string doc = Document("two.pdf", "%PDF-1.4\n");
  ASSERT_EQ(Run(doc, 3), 1);
  ASSERT_EQ(g_spawned.size(), 1u);
  const Spawned& s = g_spawned[0];
  EXPECT_EQ(s.program, "PRNQDML.EXE");
  const std::string prm = s.files[0];
  const std::string sheet = LineValue(prm, "PSHEET "), ppt = LineValue(prm, "PROPERTY ");
  EXPECT_EQ(prm, "PSHEET " + sheet + "\r\nPROPERTY " + ppt + "\r\nDRVNAME PDFCONV.EXE\r\nQDMLNAME " + doc + "\r\n");
  // Choice 3 on a document: fit with 15 mm margins, scale id "fit".
  const VekPrintCondition c = [&] {
    VekPrintCondition x;
    const std::string bytes = ReadNative(Native(sheet));
    std::memcpy(&x, bytes.data(), sizeof x);
    return x;
  }();
  EXPECT_EQ(+c.scale_selection, -3);
  EXPECT_EQ(+c.margin_x, 15.0);
  EXPECT_EQ(+c.margin_y, 15.0);
  EXPECT_EQ(+c.enlarge, 2);
  EXPECT_EQ(+c.shrink, 2);
  EXPECT_EQ(+c.copies, 1);
  EXPECT_STREQ(c.name, "T");
}

TEST_F(DocJob, ScalingChoicesOnADocument) {
  const std::string doc = Document("two.pdf", "%PDF-1.4\n");
  struct {
    int scaling, enlarge, shrink, scale_id;
    double margin;
  } cases[] = {{1, 1, 1, -1, 0}, {2, 2, 2, -3, 0}, {3, 2, 2, -3, 15}, {4, 1, 2, -2, 0}, {5, 1, 2, -2, 15}};
  for (const auto& k : cases) {
    g_spawned.clear();
    ASSERT_EQ(Run(doc, k.scaling), 1);
    ASSERT_EQ(g_spawned.size(), 1u);
    const std::string sheet = LineValue(g_spawned[0].files[0], "PSHEET ");
    VekPrintCondition c;
    const std::string bytes = ReadNative(Native(sheet));
    ASSERT_EQ(bytes.size(), sizeof c);
    std::memcpy(&c, bytes.data(), sizeof c);
    EXPECT_EQ(+c.enlarge, k.enlarge) << k.scaling;
    EXPECT_EQ(+c.shrink, k.shrink) << k.scaling;
    EXPECT_EQ(+c.scale_selection, k.scale_id) << k.scaling;
    EXPECT_EQ(+c.margin_x, k.margin) << k.scaling;
  }
}

// The print sheet each engine gets, for a drawing, a text, a PDF and a
// TIFF under the five scaling choices: placement, margins and the scale id
// (0 for drawings whatever the choice), the front end's byte 434, the paper
// the printer's own free size, and the session machine.
TEST_F(DocJob, ThePrintSheetOfEachKindUnderEachChoice) {
  const char* failed = nullptr;
  ASSERT_EQ(QdmlTool_WriteSamples(root_dir_.c_str(), &failed), 1) << (failed ? failed : "");
  const std::string drawing = *Kernel_NativeToWindows(root_dir_ + "/plan.drw");
  ASSERT_EQ(VekDb_MakeBlankDraft(400, 280, drawing.c_str(), 0), 1);
  const struct {
    std::string document;
    int argument;     // which spawned file holds the sheet's name
    const char* key;  // and the key before it
    bool is_drawing;
  } kinds[] = {{drawing, 0, "SHEETFILE = [", true},
               {Document("letter.txt", "line\r\n"), 1, "SHEETFILE ", false},
               {*Kernel_NativeToWindows(root_dir_ + "/two.pdf"), 0, "PSHEET ", false},
               {*Kernel_NativeToWindows(root_dir_ + "/three.tif"), 0, "PSHEET ", false}};
  const struct {
    int choice, enlarge, shrink;
    double margin;
    int document_scale_id;
  } choices[] = {{1, 1, 1, 0, -1}, {2, 2, 2, 0, -3}, {3, 2, 2, 15, -3}, {4, 1, 2, 0, -2}, {5, 1, 2, 15, -2}};
  for (const auto& kind : kinds) {
    for (const auto& c : choices) {
      SCOPED_TRACE(kind.document + " choice " + std::to_string(c.choice));
      g_spawned.clear();
      ASSERT_EQ(Run(kind.document, c.choice), 1) << (g_boxes.empty() ? "" : g_boxes.back());
      ASSERT_EQ(g_spawned.size(), 1u);
      ASSERT_GT(g_spawned[0].files.size(), size_t(kind.argument));
      std::string sheet = LineValue(g_spawned[0].files[kind.argument], kind.key);
      if (kind.is_drawing) sheet.pop_back();  // the "]"
      const std::string bytes = ReadNative(Native(sheet));
      VekPrintCondition p;
      ASSERT_EQ(bytes.size(), sizeof p);
      std::memcpy(&p, bytes.data(), sizeof p);
      EXPECT_EQ(+p.machine_id, 12001);
      EXPECT_EQ(+p.paper.paper_kind, 1);
      EXPECT_EQ(+p.placement_state, 2);
      EXPECT_EQ(+p.enlarge, c.enlarge);
      EXPECT_EQ(+p.shrink, c.shrink);
      EXPECT_EQ(+p.margin_x, c.margin);
      EXPECT_EQ(+p.margin_y, c.margin);
      EXPECT_EQ(+p.scale_selection, kind.is_drawing ? 0 : c.document_scale_id);
      EXPECT_EQ(+static_cast<uint8_t>(bytes[434]), 1);
      if (!kind.is_drawing) {
        EXPECT_EQ(+p.page_range_flag, 1);
      }
    }
  }
}

// Raw little-endian reads at a byte offset: the tables below name offsets,
// not fields, so a field that moved shows.
template <typename T>
T At(const std::string& bytes, size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A field of a byte table: its offset, its type (u8, i16, i32, f64) and the
// value it must hold.
struct Field {
  size_t offset;
  char type;
  double want;
};
void ExpectFields(const std::string& bytes, const std::vector<Field>& fields, const char* what) {
  for (const Field& f : fields) {
    const double got = f.type == 'b'   ? At<uint8_t>(bytes, f.offset)
                       : f.type == 'h' ? At<int16_t>(bytes, f.offset)
                       : f.type == 'i' ? At<int32_t>(bytes, f.offset)
                                       : At<double>(bytes, f.offset);
    EXPECT_EQ(got, f.want) << what << " offset " << f.offset;
  }
}

// The whole 3210-byte sheet record of a drawing, a text, a PDF and a TIFF
// under the five choices, built by the engine's steps and read byte by byte
// at the record's and print sheet's offsets; the print sheet file the engine
// is handed holds the record's print sheet. The title is cut on a character
// boundary: 31 bytes of 32 in the record, 19 of 20 in the sheet.
TEST_F(DocJob, TheRecordAndPrintSheetBytesOfEachKindUnderEachChoice) {
  const char* failed = nullptr;
  ASSERT_EQ(QdmlTool_WriteSamples(root_dir_.c_str(), &failed), 1) << (failed ? failed : "");
  const std::string drawing = *Kernel_NativeToWindows(root_dir_ + "/plan.drw");
  ASSERT_EQ(VekDb_MakeBlankDraft(400, 280, drawing.c_str(), 0), 1);
  std::string title = "A";  // and sixteen times 図 in CP932: 33 bytes
  for (int i = 0; i < 16; ++i) title += "\x90\x7D";
  std::string device(1024, '\0');
  ASSERT_NE(device_machine_read(12001, device.data()), 0);
  const struct {
    std::string document;
    int kind;
    int argument;     // which spawned file names the print sheet file
    const char* key;  // and the key before its name
  } kinds[] = {{drawing, 1, 0, "SHEETFILE = ["},
               {Document("letter.txt", "line\r\n"), 4, 1, "SHEETFILE "},
               {*Kernel_NativeToWindows(root_dir_ + "/two.pdf"), 12, 0, "PSHEET "},
               {*Kernel_NativeToWindows(root_dir_ + "/three.tif"), 12, 0, "PSHEET "}};
  const struct {
    int choice, enlarge, shrink;
    double margin;
    int document_scale_id;
    int range;  // a page range 2-3 chosen
  } choices[] = {{1, 1, 1, 0, -1, 0}, {2, 2, 2, 0, -3, 0}, {3, 2, 2, 15, -3, 0}, {4, 1, 2, 0, -2, 1},
                 {5, 1, 2, 15, -2, 1}};
  for (const auto& k : kinds) {
    const bool is_drawing = k.kind == 1;
    for (const auto& c : choices) {
      SCOPED_TRACE(k.document + " choice " + std::to_string(c.choice));
      std::string path;
      const DocJobConvert converted = DocJob_Convert(kDocJobFrontEnd, k.document.c_str(), &path);
      ASSERT_EQ(converted, is_drawing ? kDocJobConverted : kDocJobAsItIs);
      if (!is_drawing) path = k.document;
      VekSheetRecord record;
      std::memset(&record, 0, sizeof record);
      ASSERT_EQ(DocJob_FillRecord(kDocJobFrontEnd, &path, title.c_str(), &record), 1);
      const PrintChoice block{24, kChoiceScaling | kChoicePageRange, c.choice, c.range, 2, 3};
      ASSERT_EQ(DocJob_ApplyDialog(kDocJobFrontEnd, devmode_, &record, &block), 1);
      g_spawned.clear();
      ASSERT_EQ(DocJob_Dispatch(kDocJobFrontEnd, path.c_str(), &record, devmode_, nullptr), 1);
      ASSERT_EQ(g_spawned.size(), 1u);
      std::string sheet_file = LineValue(g_spawned[0].files[k.argument], k.key);
      if (is_drawing) sheet_file.pop_back();  // the "]"

      const std::string r(reinterpret_cast<const char*>(&record), sizeof record);
      ASSERT_EQ(r.size(), 3210u);
      EXPECT_EQ(ReadNative(Native(sheet_file)), r.substr(1158, 2048));
      // The record: path, title, the drawing's header values, the device.
      EXPECT_EQ(r.substr(0, 81), path + std::string(81 - path.size(), '\0'));
      if (is_drawing) {
        EXPECT_NE(path, drawing);
        EXPECT_EQ(path.substr(path.size() - 4), ".001");
      } else {
        EXPECT_EQ(path, k.document);
      }
      EXPECT_EQ(r.substr(81, 33), title.substr(0, 31) + std::string(2, '\0'));
      const double version = is_drawing ? At<int16_t>(ReadNative(Native(path)), 0) : 0;  // its header's first word
      ExpectFields(r,
                   {{114, 'h', version},
                    {116, 'h', is_drawing ? 9.0 : 0},
                    {118, 'd', is_drawing ? 400.0 : 0},
                    {126, 'd', is_drawing ? 280.0 : 0}},
                   "record");
      EXPECT_EQ(r.substr(134, 1024), device);
      EXPECT_EQ(r.substr(3206), std::string(4, '\0'));
      // The print sheet, at its own offsets.
      const std::string p = r.substr(1158, 2048);
      const std::string sheet_title = title.substr(0, 19) + std::string(2, '\0');
      EXPECT_EQ(p.substr(2, 21), sheet_title);
      EXPECT_EQ(p.substr(515, 21), sheet_title);
      std::vector<Field> fields = {
          {203, 'b', 1},   {369, 'b', 0},   {434, 'b', 1},   {454, 'h', 1},   {456, 'h', 1},
          {536, 'i', 12001}, {544, 'h', 1}, {737, 'b', 2},   {738, 'b', double(c.enlarge)},
          {739, 'b', double(c.shrink)},      {740, 'd', is_drawing ? 280.0 : 0}, {748, 'd', is_drawing ? 400.0 : 0},
          {760, 'h', double(k.kind)},        {1786, 'b', 2},  {1791, 'd', c.margin}, {1799, 'd', c.margin},
          {2007, 'h', is_drawing ? 0.0 : c.document_scale_id}};
      if (is_drawing)
        fields.insert(fields.end(), {{220, 'h', -1}, {383, 'i', -1}, {387, 'i', -1}});
      else
        fields.insert(fields.end(), {{204, 'b', c.range ? 2.0 : 1.0}, {1031, 'h', 2}, {1033, 'h', 3}});
      ExpectFields(p, fields, "print sheet");
    }
  }
}

TEST_F(DocJob, ImagesGoToTheDocumentEngineWithoutAConverter) {
  // A PNG is no extension of the lists, yet the image library reads it.
  static const unsigned char kPng[] = {
      0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1,
      8,    0,   0,   0,   0,    0x3A, 0x7E, 0x9B, 0x55, 0, 0, 0, 0x0A, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0x63,
      0x60, 0,   0,   0,   2,    0,    1,    0xE5, 0x27, 0xDE, 0xFC, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42,
      0x60, 0x82};
  const std::string doc = Document("dot.png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
  ASSERT_EQ(Run(doc, 2), 1);
  ASSERT_EQ(g_spawned.size(), 1u);
  EXPECT_EQ(g_spawned[0].program, "PRNQDML.EXE");
  const std::string prm = g_spawned[0].files[0];
  const std::string sheet = LineValue(prm, "PSHEET "), ppt = LineValue(prm, "PROPERTY ");
  EXPECT_EQ(prm, "PSHEET " + sheet + "\r\nPROPERTY " + ppt + "\r\nQDMLNAME " + doc + "\r\n");
}

TEST_F(DocJob, FtfGoesToItsEngineWithTheWholeRecord) {
  const std::string doc = Document("form.ftf", "FTF");
  ASSERT_EQ(Run(doc, 1), 1);
  ASSERT_EQ(g_spawned.size(), 1u);
  const Spawned& s = g_spawned[0];
  EXPECT_EQ(s.program, "DRVVKFTF.EXE");
  ASSERT_EQ(s.args.size(), 2u);
  ASSERT_EQ(s.files[0].size(), sizeof(VekSheetRecord));
  VekSheetRecord r;
  std::memcpy(&r, s.files[0].data(), sizeof r);
  EXPECT_EQ(std::string(r.drawing_path), doc);
  EXPECT_EQ(+r.print.output_code, 9);
  EXPECT_EQ(+r.print.scale_selection, -1);
  // The second argument: the printer property file, the dialog's DEVMODE.
  EXPECT_EQ(s.args[1].substr(s.args[1].size() - 4), ".PPT");
  const size_t devmode_size = devmode_->dmSize + devmode_->dmDriverExtra;
  EXPECT_EQ(s.files[1], std::string(reinterpret_cast<const char*>(devmode_), devmode_size));
}

TEST_F(DocJob, ThePdfMakerUsesItsOwnEnginesAndPropertyFile) {
  VekState_ClaimSlot(12003);
  const std::string doc = Document("letter.txt", "line\r\n");
  std::string converted;
  VekSheetRecord record;
  std::memset(&record, 0, sizeof record);
  std::string path = doc;
  ASSERT_EQ(DocJob_FillRecord(kDocJobPdfMaker, &path, "PDF作成", &record), 1);
  ASSERT_EQ(DocJob_Dispatch(kDocJobPdfMaker, path.c_str(), &record, nullptr, "C:\\job.PPT"), 1);
  ASSERT_EQ(g_spawned.size(), 1u);
  EXPECT_EQ(g_spawned[0].program, "TXTPRNT.EXE");
  EXPECT_NE(g_spawned[0].files[1].find("PROPERTYFILE C:\\job.PPT\r\n"), std::string::npos);
  EXPECT_EQ(+record.print.machine_id, 12003);
}

// The PDF maker's builds of the engines, each handed the job's PDF property
// file where the printing builds get the printer's, byte for byte.
TEST_F(DocJob, ThePdfMakersEnginesTakeThePropertyFileInEachPlace) {
  VekState_ClaimSlot(12003);
  VekState_StopSet(12003, 0);
  const char* failed = nullptr;
  ASSERT_EQ(QdmlTool_WriteSamples(root_dir_.c_str(), &failed), 1) << (failed ? failed : "");
  const std::string drawing = *Kernel_NativeToWindows(root_dir_ + "/plan.drw");
  ASSERT_EQ(VekDb_MakeBlankDraft(400, 280, drawing.c_str(), 0), 1);
  const std::string pdf = *Kernel_NativeToWindows(root_dir_ + "/two.pdf");
  const std::string tif = *Kernel_NativeToWindows(root_dir_ + "/three.tif");
  const std::string ftf = Document("form.ftf", "FTF");
  const std::string txt = Document("letter.txt", "line\r\n");
  const std::string ppt = "C:\\MAKEPDF.PPT";
  const auto run = [&](const std::string& document) {
    g_spawned.clear();
    EXPECT_EQ(DocJob_RunVariant(kDocJobPdfMaker, document.c_str(), "T", nullptr, ppt.c_str(), nullptr), 1)
        << (g_boxes.empty() ? "" : g_boxes.back());
    return g_spawned.size() == 1 ? g_spawned[0] : Spawned{};
  };

  Spawned s = run(drawing);
  EXPECT_EQ(s.program, "DRVVKT.EXE");
  ASSERT_EQ(s.files.size(), 1u);
  const std::string script = LineValue(s.files[0], "DESTINATION = ["), draft = LineValue(s.files[0], "DRAFTFILE = [");
  const std::string sheet = LineValue(s.files[0], "SHEETFILE = [");
  EXPECT_EQ(s.files[0], "ALLCOUNT = 1\r\nDESTINATION = [" + script + "\r\nPPTFILE = [" + ppt + "]\r\nDRAFTFILE = [" +
                            draft + "\r\nSHEETFILE = [" + sheet + "\r\n");
  EXPECT_NE(draft.find("\\MAKEPDF\\"), std::string::npos) << draft;

  s = run(pdf);
  EXPECT_EQ(s.program, "PRNQDMLT.EXE");
  ASSERT_EQ(s.files.size(), 1u);
  std::string psheet = LineValue(s.files[0], "PSHEET ");
  EXPECT_EQ(s.files[0],
            "PSHEET " + psheet + "\r\nPROPERTY " + ppt + "\r\nDRVNAME PDFCONV.EXE\r\nQDMLNAME " + pdf + "\r\n");

  s = run(tif);
  EXPECT_EQ(s.program, "PRNQDMLT.EXE");
  ASSERT_EQ(s.files.size(), 1u);
  psheet = LineValue(s.files[0], "PSHEET ");
  EXPECT_EQ(s.files[0], "PSHEET " + psheet + "\r\nPROPERTY " + ppt + "\r\nQDMLNAME " + tif + "\r\n");

  s = run(ftf);
  EXPECT_EQ(s.program, "DRVVKFTT.EXE");
  ASSERT_EQ(s.args.size(), 2u);
  EXPECT_EQ(s.files[0].size(), sizeof(VekSheetRecord));
  EXPECT_EQ(s.args[1], ppt);

  s = run(txt);
  EXPECT_EQ(s.program, "TXTPRNT.EXE");
  ASSERT_EQ(s.args.size(), 2u);
  EXPECT_EQ(s.args[0], txt);
  const std::string tsheet = LineValue(s.files[1], "SHEETFILE ");
  EXPECT_EQ(s.files[1], "OUTPUT_ID PRINTER\r\nSHEETFILE " + tsheet + "\r\nPROPERTYFILE " + ppt + "\r\nTERMINATE\r\n");
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(DocJob, AStopFlagSetBeforehandStartsNothing) {
  VekState_StopSet(12001, 1);
  const std::string doc = Document("letter.txt", "line\r\n");
  EXPECT_EQ(Run(doc, 2), 1);
  EXPECT_TRUE(g_spawned.empty());
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(DocJob, ALongDocumentPathPrintsThroughACopy) {
  // Record offset 0 holds 80 bytes; a longer path would run over the title,
  // version, id and extents that follow it.
  const std::string folder = std::string(200, 'd');
  fs::create_directories(root_dir_ + "/" + folder);
  const std::string doc = Document(folder + "/two.pdf", "%PDF-1.4\n");
  ASSERT_GT(doc.size(), 180u);
  ASSERT_EQ(Run(doc, 2, "title"), 1);
  ASSERT_EQ(g_spawned.size(), 1u);
  const std::string printed = LineValue(g_spawned[0].files[0], "QDMLNAME ");
  EXPECT_LE(printed.size(), 80u);
  EXPECT_NE(printed, doc);
  EXPECT_EQ(ReadNative(Native(printed)), "%PDF-1.4\n");
  EXPECT_EQ(printed.substr(printed.size() - 4), ".PDF");
}

TEST_F(DocJob, ADocumentGivenNativelyInsideTheRootIsNamedByItsDriveLetter) {
  // Too long for the record as a native path, short enough by its letter:
  // printed where it is, not through a copy.
  const std::string folder = std::string(60, 'd');
  fs::create_directories(root_dir_ + "/" + folder);
  const std::string doc = Document(folder + "/two.pdf", "%PDF-1.4\n");
  const std::string native = root_dir_ + "/" + folder + "/two.pdf";
  ASSERT_GT(native.size(), 80u);
  ASSERT_EQ(Run(native, 2, "title"), 1);
  ASSERT_EQ(g_spawned.size(), 1u);
  EXPECT_EQ(LineValue(g_spawned[0].files[0], "QDMLNAME "), doc);
}

TEST_F(DocJob, AKilledEngineIsAFailedStart) {
  g_spawn_result = static_cast<int32_t>(0xC0000009u);  // SIGKILL
  const std::string doc = Document("letter.txt", "line\r\n");
  EXPECT_EQ(Run(doc, 2), 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "印刷ドライバの呼び出しに失敗しました。\nこのドキュメントは印刷できません。");
  EXPECT_TRUE(DocJob_SpawnStarted(0));
  EXPECT_TRUE(DocJob_SpawnStarted(3));
  EXPECT_FALSE(DocJob_SpawnStarted(-1));
}

// IMAGES.DRW of the samples under the root, its background replaced by a
// TIFF without a resolution; its Windows path.
std::string SampleWithTiffBackground(const std::string& root_dir) {
  const std::string data = *Kernel_NativeToWindows(root_dir + "/data");
  std::string error;
  EXPECT_TRUE(DrawDb_WriteSamples(data, &error)) << error;
  EXPECT_EQ(ImgSample_BilevelTiff((data + "\\BACK.BMP").c_str(), 300, 200, 1, 0), 0);
  return data + "\\IMAGES.DRW";
}

// The plot driver reads no TIFF: a drawing's main image is converted as its
// pasted images are, into a BMP of the work folder the copy names.
TEST_F(DocJob, TheMainImageIsConvertedAsThePastedOnesAre) {
  const std::string doc = SampleWithTiffBackground(root_dir_);
  ASSERT_EQ(Run(doc, 2), 1) << (g_boxes.empty() ? "" : g_boxes[0]);
  ASSERT_EQ(g_spawned.size(), 1u);
  std::string draft = LineValue(g_spawned[0].files[0], "DRAFTFILE = [");
  draft.pop_back();  // "]"
  VekPasteList* list = VekDb_PasteList_Open(draft.c_str());
  ASSERT_NE(list, nullptr);
  PasteRecord main{}, pasted{};
  EXPECT_EQ(VekDbImg_GetMainImage(list, &main), 1);
  EXPECT_EQ(VekDb_PasteList_Get(list, &pasted, 1), 1);
  VekDb_PasteList_Free(list);
  const std::string bmp = main.path;
  EXPECT_NE(bmp.find("\\CALLVEK\\DJ"), std::string::npos) << bmp;
  // One dot before the extension: "DJ1A2B.BMP", never "DJ1A2B..BMP".
  EXPECT_EQ(bmp.find(".."), std::string::npos) << bmp;
  EXPECT_EQ(bmp.substr(bmp.size() - 4), ".BMP");
  EXPECT_EQ(Img_QueryClass(bmp.c_str()), IMG_CLASS_BMP);
  int32_t width = 0, height = 0, bits = 0, x_ppm = 0, y_ppm = 0;
  ASSERT_EQ(GetImageFileInfo(bmp.c_str(), &width, &height, &bits, &x_ppm, &y_ppm), 0);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  // A BMP pasted image is read as it stands and keeps its file.
  EXPECT_EQ(std::string(pasted.path), *Kernel_NativeToWindows(root_dir_ + "/data") + "\\PASTE1.BMP");
}

// An image that cannot be converted would be missing from the page while
// the job reported success: the job ends with the box instead.
TEST_F(DocJob, AnImageThatCannotBeConvertedEndsTheJobInWords) {
  const std::string doc = SampleWithTiffBackground(root_dir_);
  // A TIFF whose headers read well but whose compression no decoder knows.
  const std::string pasted = root_dir_ + "/data/PASTE1.BMP";
  ASSERT_EQ(ImgSample_BilevelTiff(Kernel_NativeToWindows(pasted)->c_str(), 30, 20, 1, 300), 0);
  std::string tiff = ReadNative(pasted);
  auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<uint8_t>(tiff[at]) | static_cast<uint8_t>(tiff[at + 1]) << 8); };
  ASSERT_EQ(tiff.substr(0, 2), "II");
  const size_t directory = u16(4) | u16(6) << 16;
  bool found = false;
  for (size_t e = directory + 2; e < directory + 2 + 12 * u16(directory); e += 12)
    if (u16(e) == 259) {  // compression
      tiff[e + 8] = 0x7F, tiff[e + 9] = 0x7F;
      found = true;
    }
  ASSERT_TRUE(found);
  std::ofstream(pasted, std::ios::binary) << tiff;
  ASSERT_EQ(Img_QueryClass(Kernel_NativeToWindows(pasted)->c_str()), IMG_CLASS_CONVERT);
  EXPECT_EQ(Run(doc, 2), 0);
  EXPECT_TRUE(g_spawned.empty());
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "イメージ変換プログラムが動作しません");
}

TEST_F(DocJob, AFileOfNoPrintableKindEndsWithTheRecordText) {
  const std::string doc = Document("photo.jpg", "not a jpeg");
  EXPECT_EQ(Run(doc, 2), 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "印刷情報が取れません。このドキュメントは印刷できません。");
  EXPECT_TRUE(g_spawned.empty());
}

// A DXF whose print entry for the session's device carries pen settings
// (entries "QUZVEK_PRN1" and "QUZVEK_TPRN1"), converted by the exchange
// programs: the condition is stored and the pens become the drawing's pen
// property file, with no box.
TEST_F(DocJob, ADxfWithPenSettingsForTheDeviceGetsItsPenPropertyFile) {
  VekPrintCondition condition;
  std::memset(&condition, 0, sizeof condition);
  VekPrn_SheetDefaults(1, &condition);
  condition.machine_id = 12001;
  const std::string psh = *Kernel_NativeToWindows(root_dir_ + "/pens.PSH");
  ASSERT_EQ(Q2PrnSht_SetPshDWGPen_pen(psh.c_str(), 1, 10, 20, 30, 0.29), 1);
  const std::string prn(reinterpret_cast<const char*>(&condition), sizeof condition);
  const std::string tprn = ReadNative(root_dir_ + "/pens.PSH");
  DxfDoc d;
  DxfWriteHead(&d, DxfFileSpec{});
  d.Section("ENTITIES");
  d.Entity("LINE").P(10, 0, 0, 0).P(11, 200, 100, 0);
  d.End();
  d.Section("OBJECTS");
  d.S(0, "DICTIONARY").S(5, "C").S(330, "0").S(100, "AcDbDictionary");
  d.S(3, "QUZVEK_PRN1").S(350, "1A0").S(3, "QUZVEK_TPRN1").S(360, "1A1");
  const std::pair<const char*, const std::string*> records[] = {{"1A0", &prn}, {"1A1", &tprn}};
  for (const auto& [handle, bytes] : records) {
    d.S(0, "XRECORD").S(5, handle).S(330, "C").S(100, "AcDbXrecord").I(280, 1).I(90, static_cast<int64_t>(bytes->size()));
    for (size_t at = 0; at < bytes->size(); at += 127) d.B(310, bytes->substr(at, 127));
  }
  d.End().Eof();
  const std::string doc = Document("plan.dxf", d.Ascii(true));

  std::string converted;
  ASSERT_EQ(DocJob_Convert(kDocJobFrontEnd, doc.c_str(), &converted), kDocJobConverted)
      << (g_boxes.empty() ? "" : g_boxes[0]);
  EXPECT_TRUE(g_boxes.empty());
  VekPrintCondition stored[4];
  ASSERT_EQ(SheetInfo_ReadAll(converted.c_str(), 4, stored), 1);
  EXPECT_EQ(+stored[0].machine_id, 12001);
  const std::string ppp = ReadNative(Native(converted.substr(0, converted.size() - 4) + ".PPP"));
  ASSERT_GE(ppp.size(), sizeof(VekPppRecord));
  VekPppRecord first;
  std::memcpy(&first, ppp.data(), sizeof first);  // the line's pen 1, as the pen settings give it
  EXPECT_EQ((std::vector<int>{first.red, first.green, first.blue, first.width}), (std::vector<int>{10, 20, 30, 29}));
}

}  // namespace

namespace {

// A drawing database and a metafile go to the plot driver, always through
// a drawing of the work folder.
TEST_F(DocJob, ADrawingIsPrintedThroughItsCopyWithTheMachinesSheet) {
  const std::string doc = *Kernel_NativeToWindows(root_dir_ + "/plan.drw");
  ASSERT_EQ(VekDb_MakeBlankDraft(400, 280, doc.c_str(), 0), 1);
  ASSERT_EQ(Run(doc, 3), 1) << (g_boxes.empty() ? "" : g_boxes[0]);
  ASSERT_EQ(g_spawned.size(), 1u);
  const Spawned& s = g_spawned[0];
  EXPECT_EQ(s.program, "DRVVK.EXE");
  const std::string prm = s.files[0];
  const std::string script = LineValue(prm, "DESTINATION = ["), ppt = LineValue(prm, "PPTFILE = [");
  const std::string draft = LineValue(prm, "DRAFTFILE = ["), sheet = LineValue(prm, "SHEETFILE = [");
  EXPECT_EQ(prm, "ALLCOUNT = 1\r\nDESTINATION = [" + script + "\r\nPPTFILE = [" + ppt + "\r\nDRAFTFILE = [" + draft +
                     "\r\nSHEETFILE = [" + sheet + "\r\n");
  const std::string draft_path = draft.substr(0, draft.size() - 1);  // without "]"
  EXPECT_NE(draft_path, doc);
  EXPECT_NE(draft_path.find("\\CALLVEK\\"), std::string::npos);
  EXPECT_EQ(draft_path.substr(draft_path.size() - 4), ".001");
  VekPrintCondition c;
  const std::string bytes = ReadNative(Native(sheet.substr(0, sheet.size() - 1)));
  ASSERT_EQ(bytes.size(), sizeof c);
  std::memcpy(&c, bytes.data(), sizeof c);
  // Choice 3 on a drawing: 15 mm margins, the scale id stays 0.
  EXPECT_EQ(+c.margin_x, 15.0);
  EXPECT_EQ(+c.margin_y, 15.0);
  EXPECT_EQ(+c.scale_selection, 0);
  EXPECT_EQ(+c.machine_id, 12001);
  EXPECT_EQ(+c.output_code, 1);
  EXPECT_EQ(+c.extent_x, 400.0);
  EXPECT_EQ(+c.extent_y, 280.0);
  EXPECT_EQ(+c.pen_use_bits[0], 0xFF);
  // Fitted into the printer's A4 portrait page less 15 mm on each side.
  EXPECT_EQ(+c.paper.paper_kind, kVekPaperKindCustom);
  EXPECT_EQ(+c.paper.size.custom.width_mm, 210.0f);
  EXPECT_EQ(+c.paper.size.custom.height_mm, 297.0f);
  EXPECT_NEAR(+c.x_scale, 180.0 / 280.0, 1e-9);  // turned: 280 mm across the 180 mm left
}

TEST_F(DocJob, AMetafileBecomesADrawingForThePlotDriver) {
  const std::string doc = *Kernel_NativeToWindows(root_dir_ + "/note.emf");
  const RECT frame{0, 0, 10000, 5000};  // 100 x 50 mm
  HDC dc = CreateEnhMetaFileA(0, doc.c_str(), &frame, nullptr);
  ASSERT_NE(dc, 0u);
  Rectangle(dc, 10, 10, 200, 100);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  ASSERT_EQ(Run(doc, 2), 1) << (g_boxes.empty() ? "" : g_boxes[0]);
  ASSERT_EQ(g_spawned.size(), 1u);
  EXPECT_EQ(g_spawned[0].program, "DRVVK.EXE");
  const std::string draft = LineValue(g_spawned[0].files[0], "DRAFTFILE = [");
  EXPECT_EQ(draft.substr(draft.size() - 5), ".001]");
}

TEST_F(DocJob, ADrawingWhoseCopyCannotBeConvertedIsNotPrintedInPlace) {
  const std::string doc = *Kernel_NativeToWindows(root_dir_ + "/plan.drw");
  ASSERT_EQ(VekDb_MakeBlankDraft(400, 280, doc.c_str(), 0), 1);
  VekDbmk_SetProgramForTests("DBMKTEST-FAKE.EXE");
  setenv("DBMKTEST_MODE", "fail", 1);
  const int result = Run(doc, 2);
  VekDbmk_SetProgramForTests(nullptr);
  unsetenv("DBMKTEST_MODE");
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(g_spawned.empty());
  ASSERT_EQ(g_boxes.size(), 1u);  // one box: the converter's step, not a second one
  EXPECT_EQ(g_boxes[0], kDocJobNoRecordText);
}

// Conditions stored into a real drawing, one device class each but 101 and
// 12001 (both 8026): the newest comes first, a stored class is replaced in
// slot 1 without growing the set, and a fifth class drops the oldest.
TEST_F(DocJob, StoredConditionsKeepFourClassesTheNewestFirst) {
  const std::string doc = *Kernel_NativeToWindows(root_dir_ + "/stored.drw");
  ASSERT_EQ(VekDb_MakeBlankDraft(400, 280, doc.c_str(), 0), 1);
  const auto store_and_read = [&](int mid) {
    VekPrintCondition c;
    std::memset(&c, 0, sizeof c);
    VekPrn_SheetDefaults(1, &c);
    c.machine_id = mid;
    EXPECT_EQ(SheetInfo_Store(doc.c_str(), &c), 1) << mid;
    VekPrintCondition stored[4];
    const int n = SheetInfo_ReadAll(doc.c_str(), 4, stored);
    std::vector<int> mids;
    for (int i = 0; i < n; ++i) mids.push_back(stored[i].machine_id);
    return mids;
  };
  store_and_read(102);
  store_and_read(103);
  EXPECT_EQ(store_and_read(101), (std::vector<int>{101, 103, 102}));
  EXPECT_EQ(store_and_read(12001), (std::vector<int>{12001, 103, 102}));
  EXPECT_EQ(store_and_read(8030), (std::vector<int>{8030, 12001, 103, 102}));
  EXPECT_EQ(store_and_read(8651), (std::vector<int>{8651, 8030, 12001, 103}));
}

TEST_F(DocJob, AnSfcDrawingBecomesABlankPaperWithItselfPastedAndTheDefaultCondition) {
  VekStp_Register();
  SfcWriter w;
  w.Layer("A").Sheet(3, 1).Line(1, 1, 9, 0, 0, 420, 297);
  const std::string native = root_dir_ + "/plan.sfc";
  ASSERT_TRUE(w.Save(native.c_str()));
  const std::string doc = *Kernel_NativeToWindows(native);
  std::string converted;
  ASSERT_EQ(DocJob_Convert(kDocJobFrontEnd, doc.c_str(), &converted), kDocJobConverted)
      << (g_boxes.empty() ? "" : g_boxes[0]);
  VekPasteList* list = VekDb_PasteList_Open(converted.c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(VekImg_PasteTotal(list), 1);
  PasteRecord record;
  ASSERT_TRUE(VekDb_PasteList_Get(list, &record, 1));
  EXPECT_EQ(std::string(record.path), doc);
  EXPECT_EQ(+record.x_factor, 420.0);  // an A3 sheet lying: 420 across
  EXPECT_EQ(+record.y_factor, 297.0);
  VekDb_PasteList_Free(list);
  VekPrintCondition stored[4];
  ASSERT_EQ(SheetInfo_ReadAll(converted.c_str(), 4, stored), 1);
  EXPECT_EQ(+stored[0].machine_id, 12001);
  EXPECT_EQ(+stored[0].pens_from_drawing, 0);
}

}  // namespace
