/*
 * Turns the instances of an SXF feature-comment file into an SfcDrawing. Sfc_ForEachInstance hands
 * each instance, in file order, to a Reader. The Reader checks the parameter count and ranges and
 * resolves layer, colour, line type, width and font codes against tables built from earlier
 * instances. It then appends each drawn figure, or counts it as hidden or skipped. The first
 * refused instance stops the walk, its fault or the framing error becomes the result, and the
 * output is reset to empty; in paper-only mode only the sheet feature is read, and the file must
 * still hold exactly one.
 */
#include "maker/stepfile/sfc_drawing.h"

#include <cmath>
#include <strings.h>
#include <optional>

#include "maker/stepfile/sfc_syntax.h"
#include "maker/stepfile/sfc_values.h"
#include "maker/stepfile/sxf_colours.h"

namespace {

// Colour codes run from 1 to 256. Codes 1..16 are the predefined colours, and 17 onward index
// userColours in the order they were defined, so at most 240 user colours fit.
constexpr int kMaxColourCode = 256;
// The nine standard widths (codes 1..9); width features of other values
// take codes 10..16.
constexpr double kPredefinedWidths[9] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};
// Width codes 1..9 are kPredefinedWidths, and codes 10..16 index userWidths.
constexpr int kMaxWidthCode = 16;
// Line type codes 1..16 are predefined, and codes 17..32 are the counted user line types.
constexpr int kPredefinedLineTypes = 16;
constexpr int kMaxLineTypeCode = 32;
constexpr int kMaxLayers = 256;
constexpr int kMaxFonts = 1024;
constexpr size_t kMaxTextBytes = 1024;
constexpr size_t kMaxDefinitionNameBytes = 256;
constexpr double kMaxPaperMm = 100000.0;
constexpr double kMaxTextMm = 10000.0;

constexpr double kC = kSfcMaxCoordinate;

struct PaperSize {
  double shortSide, longSide;
};
// Indexed by sheet paper kind 0..4, each as {short side, long side} in mm; the orientation flag
// picks which side runs across.
constexpr PaperSize kPapers[5] = {{841, 1189}, {594, 841}, {420, 594}, {297, 420}, {210, 297}};

// The definition tables, filled in file order: a feature may only name an
// entry defined before it.
struct Tables {
  // Holds the display flag of each layer feature in file order; layer code n reads element n-1.
  std::vector<bool> layerShown;
  std::vector<COLORREF> userColours;
  std::vector<double> userWidths;
  // Only a count is kept, because line types are checked by code but drawn solid.
  int userLineTypes = 0;
  std::vector<std::string> fonts;
  // What the predefined colours print in: the suite's colour settings.
  SxfColourTable predefined = SxfColor_Load(SxfColor_IniPath());
};

// Holds the definition tables and the first fault for one read of a file. One Reader serves one
// walk, since its tables grow with each definition it meets.
class Reader {
 public:
  explicit Reader(SfcDrawing* out, bool paperOnly) : out_(out), paperOnly_(paperOnly) {}

  // Dispatches on the entity name. Returning false stops the walk, and fault() then says why. In
  // paper-only mode every feature other than the sheet is accepted unread; otherwise kinds not
  // listed here are counted in skipped and accepted.
  bool Feature(const SfcInstance& f) {
    const std::string& n = f.name;
    if (n == "drawing_sheet_feature") return Sheet(f);
    if (paperOnly_) return true;
    if (n == "layer_feature") return Layer(f);
    if (n == "pre_defined_colour_feature") return PredefinedColour(f);
    if (n == "user_defined_colour_feature") return UserColour(f);
    if (n == "width_feature") return Width(f);
    // For a predefined font feature only the length of the name is checked. It adds nothing to the
    // tables and takes no line type code.
    if (n == "pre_defined_font_feature") return Named(f, 1);
    // A user-defined font feature is treated as a line type here: it takes the next code after the
    // 16 predefined ones.
    if (n == "user_defined_font_feature") return UserLineType(f);
    if (n == "text_font_feature") return Font(f);
    if (n == "line_feature") return Line(f);
    if (n == "polyline_feature") return Polyline(f);
    if (n == "circle_feature") return Circle(f);
    if (n == "arc_feature") return Arc(f);
    if (n == "text_string_feature") return Text(f);
    ++out_->skipped;
    return true;
  }

  // Runs only after a clean walk, so a file whose instances all pass but that has no sheet is
  // still refused.
  bool Finish(std::string* error) {
    if (!sheetSeen_) {
      *error = "the file has no sheet feature (drawing_sheet_feature)";
      return false;
    }
    return true;
  }

  const std::string& fault() const { return fault_; }

 private:
  bool Fail(const SfcInstance& f, const std::string& what) {
    fault_ = "line " + std::to_string(f.line) + ": " + f.name + ": " + what;
    return false;
  }
  bool Arity(const SfcInstance& f, size_t n) {
    if (f.params.size() == n) return true;
    return Fail(f, std::to_string(n) + " parameters expected, " + std::to_string(f.params.size()) + " found");
  }

  // Parameters 1 and 2 are the paper kind and the orientation; parameters 3 and 4 are the free
  // width and height, read only for kind 9. Parameter 0 is not read. Example: kind 3 with
  // orientation 1 gives 420 mm across and 297 mm up; orientation 0 swaps the two.
  bool Sheet(const SfcInstance& f) {
    if (sheetSeen_) return Fail(f, "a second sheet feature");
    if (!Arity(f, 5)) return false;
    int type = 0, orient = 0;
    // Sfc_Integer limits the kind to 0..9 and kinds 5..8 are then refused, so kPapers is only
    // indexed with 0..4.
    if (!Sfc_Integer(f.params[1], 0, 9, &type) || (type > 4 && type != 9)) return Fail(f, "paper kind not 0..4 or 9");
    if (!Sfc_Integer(f.params[2], 0, 1, &orient)) return Fail(f, "orientation not 0 or 1");
    if (type == 9) {
      double w = 0, h = 0;
      if (!Sfc_Number(f.params[3], 0.0, kMaxPaperMm, &w) || !Sfc_Number(f.params[4], 0.0, kMaxPaperMm, &h) ||
          w < 1.0 || h < 1.0)
        return Fail(f, "free paper size not 1..100000 mm");
      out_->paperWidth = w;
      out_->paperHeight = h;
    } else {
      const PaperSize p = kPapers[type];
      out_->paperWidth = orient == 1 ? p.longSide : p.shortSide;
      out_->paperHeight = orient == 1 ? p.shortSide : p.longSide;
    }
    sheetSeen_ = true;
    return true;
  }

  // A name of a definition: any text, bounded.
  bool Named(const SfcInstance& f, size_t arity) {
    if (!Arity(f, arity)) return false;
    if (f.params[0].text.size() > kMaxDefinitionNameBytes) return Fail(f, "name too long");
    return true;
  }

  // Each accepted layer feature takes the next layer code, starting at 1.
  bool Layer(const SfcInstance& f) {
    if (!Named(f, 2)) return false;
    int shown = 0;
    if (!Sfc_Integer(f.params[1], 0, 1, &shown)) return Fail(f, "display flag not 0 or 1");
    if (static_cast<int>(t_.layerShown.size()) == kMaxLayers) return Fail(f, "more than 256 layers");
    t_.layerShown.push_back(shown == 1);
    return true;
  }

  // The name must match one of kSxfPredefinedColours, ignoring case. Nothing is added to the
  // tables, because codes 1..16 always map to t_.predefined.
  bool PredefinedColour(const SfcInstance& f) {
    if (!Named(f, 1)) return false;
    for (const auto& c : kSxfPredefinedColours)
      if (strcasecmp(c.name, f.params[0].text.c_str()) == 0) return true;
    return Fail(f, "no such standard colour");
  }

  bool UserColour(const SfcInstance& f) {
    if (!Arity(f, 3)) return false;
    int rgb[3];
    for (int i = 0; i < 3; ++i)
      if (!Sfc_Integer(f.params[i], 0, 255, &rgb[i])) return Fail(f, "colour component not 0..255");
    // A 241st user colour would need code 257, which lies beyond kMaxColourCode.
    if (16 + static_cast<int>(t_.userColours.size()) == kMaxColourCode) return Fail(f, "more than 240 colours");
    t_.userColours.push_back(RGB(rgb[0], rgb[1], rgb[2]));
    return true;
  }

  // A width within 0.0005 mm of a standard width is accepted without taking a code. Example: 0.35
  // matches code 4 and adds nothing, while 0.3 becomes userWidths[0] with code 10.
  bool Width(const SfcInstance& f) {
    if (!Arity(f, 1)) return false;
    double w = 0;
    if (!Sfc_Number(f.params[0], 0.0, 100.0, &w) || w <= 0) return Fail(f, "width not above 0 and at most 100 mm");
    for (double p : kPredefinedWidths)
      if (std::fabs(p - w) < 0.0005) return true;
    if (9 + static_cast<int>(t_.userWidths.size()) == kMaxWidthCode) return Fail(f, "more than 7 own widths");
    t_.userWidths.push_back(w);
    return true;
  }

  bool UserLineType(const SfcInstance& f) {
    if (!Named(f, 3)) return false;
    if (kPredefinedLineTypes + t_.userLineTypes == kMaxLineTypeCode) return Fail(f, "more than 16 own line types");
    ++t_.userLineTypes;
    return true;
  }

  bool Font(const SfcInstance& f) {
    if (!Named(f, 1)) return false;
    if (static_cast<int>(t_.fonts.size()) == kMaxFonts) return Fail(f, "more than 1024 text fonts");
    t_.fonts.push_back(f.params[0].text);
    return true;
  }

  // The layer code (params[0]); nullopt after a fault, false when hidden.
  std::optional<bool> LayerShown(const SfcInstance& f) {
    int layer = 0;
    // Layer codes are 1-based and must name a layer feature that has already been read. With three
    // layers defined, code 4 is refused.
    if (!Sfc_Integer(f.params[0], 1, kMaxLayers, &layer) || layer > static_cast<int>(t_.layerShown.size())) {
      Fail(f, "layer code names no layer feature");
      return std::nullopt;
    }
    return t_.layerShown[static_cast<size_t>(layer - 1)];
  }

  // Example: with two user colours defined, codes 1..18 are valid; code 17 gives userColours[0]
  // and code 16 gives the last predefined colour.
  bool Colour(const SfcInstance& f, const SfcParam& p, COLORREF* out) {
    int code = 0;
    if (!Sfc_Integer(p, 1, kMaxColourCode, &code) || code > 16 + static_cast<int>(t_.userColours.size()))
      return Fail(f, "colour code names no colour");
    *out = code <= 16 ? t_.predefined[static_cast<size_t>(code - 1)] : t_.userColours[static_cast<size_t>(code - 17)];
    return true;
  }

  // Layer, colour, line type and width: the four leading parameters of
  // every drawn curve. Line types are checked but drawn solid.
  std::optional<bool> Curve(const SfcInstance& f, size_t arity, SfcPen* pen) {
    // The result has three states: nullopt when a fault has been recorded, otherwise whether the
    // figure's layer is shown. Hidden figures are still fully checked, so a bad file is refused
    // whatever its layer settings are.
    if (!Arity(f, arity)) return std::nullopt;
    const std::optional<bool> shown = LayerShown(f);
    if (!shown) return std::nullopt;
    if (!Colour(f, f.params[1], &pen->colour)) return std::nullopt;
    int type = 0, width = 0;
    if (!Sfc_Integer(f.params[2], 1, kMaxLineTypeCode, &type) || type > kPredefinedLineTypes + t_.userLineTypes) {
      Fail(f, "line type code names no line type");
      return std::nullopt;
    }
    if (!Sfc_Integer(f.params[3], 1, kMaxWidthCode, &width) || width > 9 + static_cast<int>(t_.userWidths.size())) {
      Fail(f, "width code names no width");
      return std::nullopt;
    }
    // Example: width code 10 reads userWidths[0], and code 3 gives 0.25 mm.
    pen->widthMm = width <= 9 ? kPredefinedWidths[width - 1] : t_.userWidths[static_cast<size_t>(width - 10)];
    return shown;
  }

  bool Coordinates(const SfcInstance& f, size_t first, size_t count, double* out) {
    // Reads count consecutive numbers, starting at params[first], into out. The callers have
    // already checked the arity, so every index read here exists.
    for (size_t i = 0; i < count; ++i)
      if (!Sfc_Number(f.params[first + i], -kC, kC, &out[i])) return Fail(f, "coordinate not a number within 1 km");
    return true;
  }

  template <typename Figure>
  bool Keep(bool shown, Figure&& figure) {
    // A figure on a hidden layer is dropped but counted in hidden; in both cases the instance is
    // accepted.
    if (shown)
      out_->figures.emplace_back(std::forward<Figure>(figure));
    else
      ++out_->hidden;
    return true;
  }

  bool Line(const SfcInstance& f) {
    SfcLine line;
    // Eight parameters: layer, colour, line type and width, then the from point x, y and the to
    // point x, y.
    const auto shown = Curve(f, 8, &line.pen);
    double v[4];
    if (!shown || !Coordinates(f, 4, 4, v)) return false;
    line.from = {v[0], v[1]};
    line.to = {v[2], v[3]};
    return Keep(*shown, std::move(line));
  }

  bool Polyline(const SfcInstance& f) {
    SfcPolyline poly;
    const auto shown = Curve(f, 7, &poly.pen);
    if (!shown) return false;
    int count = 0;
    // Parameters 4..6 are the point count and the x and y lists, and each list must hold exactly
    // count numbers.
    if (!Sfc_Integer(f.params[4], 2, kSfcMaxPoints, &count)) return Fail(f, "point count not 2..1000000");
    std::vector<double> xs, ys;
    if (!Sfc_NumberList(f.params[5], count, -kC, kC, &xs) || !Sfc_NumberList(f.params[6], count, -kC, kC, &ys))
      return Fail(f, "coordinate lists do not hold the point count's numbers within 1 km");
    poly.points.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < poly.points.size(); ++i) poly.points[i] = {xs[i], ys[i]};
    return Keep(*shown, std::move(poly));
  }

  bool Circle(const SfcInstance& f) {
    SfcCircle circle;
    const auto shown = Curve(f, 7, &circle.pen);
    double v[2];
    if (!shown || !Coordinates(f, 4, 2, v)) return false;
    // Parameter 6 is the radius; the centre x and y were read from parameters 4 and 5.
    if (!Sfc_Number(f.params[6], 0.0, kC, &circle.radius) || circle.radius <= 0)
      return Fail(f, "radius not above 0 and within 1 km");
    circle.centre = {v[0], v[1]};
    return Keep(*shown, std::move(circle));
  }

  bool Arc(const SfcInstance& f) {
    SfcArc arc;
    // Ten parameters: the four curve codes, centre x and y, radius, a direction flag (1 is
    // clockwise), and the start and end angles in degrees.
    const auto shown = Curve(f, 10, &arc.pen);
    double v[2];
    if (!shown || !Coordinates(f, 4, 2, v)) return false;
    if (!Sfc_Number(f.params[6], 0.0, kC, &arc.radius) || arc.radius <= 0)
      return Fail(f, "radius not above 0 and within 1 km");
    int clockwise = 0;
    double start = 0, end = 0;
    if (!Sfc_Integer(f.params[7], 0, 1, &clockwise)) return Fail(f, "direction not 0 or 1");
    if (!Sfc_Number(f.params[8], -kC, kC, &start) || !Sfc_Number(f.params[9], -kC, kC, &end))
      return Fail(f, "angle not a number");
    arc.centre = {v[0], v[1]};
    // The sweep from start to end in the arc's direction; equal angles are
    // a whole turn.
    double ccw = std::fmod(end - start, 360.0);
    // Example: start 350 and end 10 give a counterclockwise sweep of 20 and a clockwise sweep of
    // 340, which is stored as -340. fmod keeps the sign of its argument, so a result that is not
    // positive is raised by one turn.
    if (ccw <= 0) ccw += 360.0;
    double cw = std::fmod(start - end, 360.0);
    if (cw <= 0) cw += 360.0;
    // The start keeps the sign from fmod: -90 stays -90, and 450 becomes 90.
    arc.startDeg = std::fmod(start, 360.0);
    arc.sweepDeg = clockwise ? -cw : ccw;
    return Keep(*shown, std::move(arc));
  }

  bool Text(const SfcInstance& f) {
    // Thirteen parameters: layer, colour, font code, text, x, y, height, width, spacing, angle,
    // slant, base point and direction.
    if (!Arity(f, 13)) return false;
    const std::optional<bool> shown = LayerShown(f);
    if (!shown) return false;
    SfcText text;
    if (!Colour(f, f.params[1], &text.colour)) return false;
    int font = 0;
    if (!Sfc_Integer(f.params[2], 1, kMaxFonts, &font) || font > static_cast<int>(t_.fonts.size()))
      return Fail(f, "font code names no text font feature");
    // Font code n picks the face of the n-th text font feature read so far.
    text.font = t_.fonts[static_cast<size_t>(font - 1)];
    if (f.params[3].text.size() > kMaxTextBytes) return Fail(f, "text longer than 1024 bytes");
    text.text = f.params[3].text;
    double v[2];
    if (!Coordinates(f, 4, 2, v)) return false;
    text.at = {v[0], v[1]};
    if (!Sfc_Number(f.params[6], 0.0, kMaxTextMm, &text.height) || text.height <= 0)
      return Fail(f, "height not above 0 and at most 10 m");
    if (!Sfc_Number(f.params[7], 0.0, kC, &text.width)) return Fail(f, "width not 0..1 km");
    if (!Sfc_Number(f.params[8], 0.0, kMaxTextMm, &text.spacing)) return Fail(f, "spacing not 0..10 m");
    double slant = 0;
    if (!Sfc_Number(f.params[9], -kC, kC, &text.angleDeg) || !Sfc_Number(f.params[10], -kC, kC, &slant))
      return Fail(f, "angle not a number");
    // The angle is reduced to within one turn and keeps its sign.
    text.angleDeg = std::fmod(text.angleDeg, 360.0);
    int direction = 0;
    if (!Sfc_Integer(f.params[11], 1, 9, &text.basePoint)) return Fail(f, "base point not 1..9");
    if (!Sfc_Integer(f.params[12], 1, 2, &direction)) return Fail(f, "direction not 1 or 2");
    // Direction 2 makes a vertical string, and direction 1 a horizontal one.
    text.vertical = direction == 2;
    return Keep(*shown, std::move(text));
  }

  SfcDrawing* out_;
  bool paperOnly_;
  bool sheetSeen_ = false;
  Tables t_;
  std::string fault_;
};

// Runs one walk over the instances. The refused flag records that the Reader, not the framing,
// stopped the walk, so the Reader's fault is reported instead of the fault from
// Sfc_ForEachInstance.
bool ReadWith(std::string_view bytes, SfcDrawing* out, bool paperOnly, std::string* error) {
  Reader reader(out, paperOnly);
  std::string fault;
  bool refused = false;
  const bool framed = Sfc_ForEachInstance(
      bytes,
      [&](const SfcInstance& f) {
        if (reader.Feature(f)) return true;
        refused = true;
        return false;
      },
      &fault);
  // Finish runs only after a complete walk. On any failure the output is reset, so a partly read
  // drawing never reaches the caller.
  if (!framed || refused || !reader.Finish(&fault)) {
    *error = refused ? reader.fault() : fault;
    *out = SfcDrawing{};
    return false;
  }
  return true;
}

}  // namespace

bool Sfc_Read(std::string_view bytes, SfcDrawing* out, std::string* error) {
  return ReadWith(bytes, out, false, error);
}

bool Sfc_ReadPaper(std::string_view bytes, double* width, double* height, std::string* error) {
  // Reads into a scratch drawing and copies only its paper out, so the outputs are untouched on
  // failure.
  SfcDrawing d;
  if (!ReadWith(bytes, &d, true, error)) return false;
  *width = d.paperWidth;
  *height = d.paperHeight;
  return true;
}
