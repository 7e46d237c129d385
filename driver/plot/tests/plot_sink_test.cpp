#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/pmp/pmp_check.h"
#include "driver/plot/plot_sink.h"

namespace {

namespace fs = std::filesystem;

// A whole one-sheet script whose draft or paint section the sink fills.
class SinkScript {
 public:
  SinkScript() {
    char tmpl[] = "/tmp/vek-plotsink-XXXXXX";
    dir_ = mkdtemp(tmpl);
    script_ = VekPmp_Create((dir_ + "/s.pmp").c_str());
    VekPmp_WriteWord(script_, PmpWord::kStart);
    VekPmp_WriteSection(script_, 100);
    VekPmp_WriteHeader(script_, VekPmpInitRecord{});
    VekPmp_WriteWord(script_, PmpWord::kGoInitialize);
    VekPmp_WriteSection(script_, 199);
    setup_.script = script_;
    setup_.sheet = &sheet_;
    Mtx_Identity(&setup_.transform);
    DraftRast_Init(&r_, setup_);
  }
  ~SinkScript() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The drawing placed on the page at (x, y) mm.
  void Place(double x, double y) {
    Mtx_Identity(&setup_.transform);
    Mtx_Compose(&setup_.transform, x, y, 0, 1, 1);
    DraftRast_Init(&r_, setup_);
  }
  DraftRast* emitter() { return &r_; }
  VekPmpScript* script() { return script_; }
  // The draft section a vector pass fills, opened and closed.
  void OpenDraft() {
    VekPmp_WriteSection(script_, 400);
    VekPmp_WriteWord(script_, PmpWord::kGoDraft);
  }
  std::string FinishDraft() {
    VekPmp_WriteWord(script_, PmpWord::kFinishDraft);
    VekPmp_WriteSection(script_, 499);
    return Finish();
  }
  // Ends the script and gives its bytes.
  std::string Finish() {
    VekPmp_WriteWord(script_, PmpWord::kEnd);
    EXPECT_TRUE(VekPmp_Close(script_));
    std::ifstream in(dir_ + "/s.pmp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string dir_;
  VekPmpScript* script_;
  VekPrintCondition sheet_{};
  DraftRastSetup setup_;
  DraftRast r_;
};

RenderAttr LineAttr(int line_kind) {
  RenderAttr a;
  a.kind = kRenderAttrLine;
  a.pen = 1;
  a.line_kind = static_cast<int16_t>(line_kind);
  a.line_values[0] = 2;
  a.line_values[1] = 1;
  return a;
}

// Element 1 of layer 1 drawn with the attribute.
ElementView LineElement(const RenderAttr* attr) {
  ElementView view;
  view.number = 1;
  view.layer = 1;
  view.attr = attr;
  return view;
}

TEST(PlotSink, VectorPassWritesStrokesAndSolidArrowheads) {
  SinkScript s;
  PlotSink sink(s.emitter(), PlotPass::kVector, SinkDetail{});
  s.OpenDraft();
  const RenderAttr dashed = LineAttr(2);
  sink.beginElement(LineElement(&dashed));
  const MathPt line[] = {{0, 0}, {10, 0}};
  sink.polyline(line, 2, StrokeRole::kElementLine);
  // An arrowhead's strokes and fill: solid whatever the line type.
  const MathPt head[] = {{10, 0}, {8, 1}, {8, -1}, {10, 0}};
  sink.polyline(head, 4, StrokeRole::kArrowhead);
  sink.fillBegin(FillKind::kArrowhead, nullptr, nullptr);
  sink.fillLine(head[0], head[1]);
  sink.fillLine(head[1], head[2]);
  sink.fillLine(head[2], head[3]);
  sink.fillFigureEnd();
  sink.fillEnd();
  // A face's fill is the paint pass's.
  RenderAttr face;
  face.kind = kRenderAttrFace;
  sink.fillBegin(FillKind::kFace, &face, nullptr);
  sink.fillCircle({5, 5}, 1);
  sink.fillEnd();
  sink.endElement();
  const std::string script = s.FinishDraft();
  const PmpProblem problem = Pmp_Check(script, false);
  EXPECT_FALSE(problem) << problem.line << ": " << problem.reason;
  const size_t draft = script.find("GO_DRAFT\r\n");
  EXPECT_EQ(script.substr(draft + 10),
            "0 0 0 0 1\r\n-2 2 200 100 0\r\n"
            // The element's line, dashed here with the pattern's phase
            // set for the polyline's whole length.
            "-2 0 0 0 0\r\n2 0 0 100 0\r\n2 200 0 400 0\r\n2 500 0 700 0\r\n2 800 0 1000 0\r\n"
            "2 1000 0 800 100\r\n2 800 100 800 -100\r\n2 800 -100 1000 0\r\n"
            "-3 0 0 0 1 100 0 0 0\r\n16 0 0 0 ST\r\n2 1000 0 800 100\r\n2 800 100 800 -100\r\n"
            "2 800 -100 1000 0\r\n16 0 0 0 ED\r\n"
            "FINISH_DRAFT\r\nDRAFT_SECTION_END\r\nDRVVKPRN_END\r\n");
}

// A filled arrowhead's outline starts at the drawing's origin on the page:
// with the drawing placed off the page's corner, that is the placement.
TEST(PlotSink, ArrowheadOutlineStartsAtThePlacedOrigin) {
  SinkScript s;
  s.Place(20, 10);
  PlotSink sink(s.emitter(), PlotPass::kVector, SinkDetail{});
  s.OpenDraft();
  const RenderAttr solid = LineAttr(0);
  sink.beginElement(LineElement(&solid));
  const MathPt head[] = {{10, 0}, {8, 1}, {8, -1}};
  sink.fillBegin(FillKind::kArrowhead, nullptr, nullptr);
  sink.fillLine(head[0], head[1]);
  sink.fillLine(head[1], head[2]);
  sink.fillLine(head[2], head[0]);
  sink.fillEnd();
  sink.endElement();
  const std::string script = s.FinishDraft();
  const PmpProblem problem = Pmp_Check(script, false);
  EXPECT_FALSE(problem) << problem.line << ": " << problem.reason;
  EXPECT_NE(script.find("-3 0 0 0 1 100 0 0 0\r\n16 2000 1000 0 ST\r\n2 3000 1000 2800 1100\r\n"), std::string::npos)
      << script;
}

// A spline's or clothoid's pattern runs from the curve's start with a whole
// dash; a polyline's is set on its length (both ends get equal part dashes).
TEST(PlotSink, CurvesAreDashedFromTheirStartAndPolylinesFromTheirPhase) {
  const struct {
    StrokeRole role;
    const char* pieces;
  } cases[] = {
      // The dash from 3 to 5 runs on across the vertex at 4.
      {StrokeRole::kCurve, "2 0 0 200 0\r\n2 300 0 400 0\r\n2 400 0 500 0\r\n2 600 0 800 0\r\n2 900 0 1000 0\r\n"},
      {StrokeRole::kElementLine, "2 0 0 100 0\r\n2 200 0 400 0\r\n2 500 0 700 0\r\n2 800 0 1000 0\r\n"},
  };
  for (const auto& c : cases) {
    SinkScript s;
    PlotSink sink(s.emitter(), PlotPass::kVector, SinkDetail{});
    s.OpenDraft();
    const RenderAttr dashed = LineAttr(2);
    sink.beginElement(LineElement(&dashed));
    const MathPt curve[] = {{0, 0}, {4, 0}, {10, 0}};
    sink.polyline(curve, 3, c.role);
    sink.endElement();
    const std::string script = s.FinishDraft();
    EXPECT_NE(script.find(std::string("-2 0 0 0 0\r\n") + c.pieces + "FINISH_DRAFT"), std::string::npos) << script;
  }
}

TEST(PlotSink, PaintPassWritesFacesWithTheirEnclosingCircleAndHoles) {
  SinkScript s;
  PlotSink sink(s.emitter(), PlotPass::kPaint, SinkDetail{});
  VekPmp_WriteSection(s.script(), 200);
  VekPmp_WriteWord(s.script(), PmpWord::kGoPaint);
  RenderAttr face;
  face.kind = kRenderAttrFace;
  face.pen_record.colour = 0x00FF00;  // its own colour: green
  const RenderAttr line = LineAttr(0);
  ElementView view;
  view.number = 1;
  view.attr = &line;
  view.face = &face;
  sink.beginElement(view);
  sink.lineTo({100, 100});  // strokes belong to the vector passes
  sink.fillBegin(FillKind::kFace, &face, nullptr);
  sink.fillLine({0, 0}, {30, 0});
  sink.fillLine({30, 0}, {30, 40});
  sink.fillLine({30, 40}, {0, 0});
  sink.fillFigureEnd();
  sink.holeBegin();
  sink.fillCircle({20, 10}, 2);
  sink.holeEnd();
  sink.fillEnd();
  sink.endElement();
  VekPmp_WriteWord(s.script(), PmpWord::kFinishPaint);
  VekPmp_WriteSection(s.script(), 299);
  const std::string script = s.Finish();
  const PmpProblem problem = Pmp_Check(script, false);
  EXPECT_FALSE(problem) << problem.line << ": " << problem.reason;
  const size_t paint = script.find("GO_PAINT\r\n");
  EXPECT_EQ(script.substr(paint + 10),
            "-3 0 255 0 1 100 0.000000 0 0\r\n16 1500 2000 2500 ST\r\n2 0 0 3000 0\r\n2 3000 0 3000 4000\r\n"
            "2 3000 4000 0 0\r\n16 0 0 0 HS\r\n4 2000 1000 200\r\n16 0 0 0 HE\r\n16 0 0 0 ED\r\n"
            "FINISH_PAINT\r\nPAINT_SECTION_END\r\nDRVVKPRN_END\r\n");
}

}  // namespace
