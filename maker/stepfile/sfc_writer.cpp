/*
 * Builds a feature-comment file in memory and writes it out. Each feature method turns its
 * arguments into text parameters and passes them to Feature, which appends one comment with the
 * next instance number to body_. Bytes wraps body_ in a fixed exchange-file header and trailer,
 * and Save writes that result. Numbers go through Number, so every coordinate is written with six
 * decimals.
 */
#include "maker/stepfile/sfc_writer.h"

#include <cstdio>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"

std::string SfcWriter::Number(double v) {
  char text[64];
  // Example: 12.5 becomes "12.500000" and -0.25 becomes "-0.250000".
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

SfcWriter& SfcWriter::Feature(const std::string& name, const std::vector<std::string>& params) {
  std::string line = "/*SXF\r\n#" + std::to_string(next_) + " = " + name + "(";
  // Instance numbers run 10, 20, 30 and so on, in call order.
  next_ += 10;
  for (size_t i = 0; i < params.size(); ++i) {
    if (i > 0) line += ",";
    const std::string& p = params[i];
    // A text already in \'...\' stays as it is.
    line += p.size() >= 2 && p[0] == '\\' ? p : "'" + p + "'";
  }
  body_ += line + ")\r\nSXF*/\r\n";
  return *this;
}

SfcWriter& SfcWriter::Sheet(int kind, int orient, double width, double height) {
  return Feature("drawing_sheet_feature", {"sheet", std::to_string(kind), std::to_string(orient),
                                           Number(width), Number(height)});
}

SfcWriter& SfcWriter::Layer(const std::string& name, bool shown) {
  return Feature("layer_feature", {name, shown ? "1" : "0"});
}

SfcWriter& SfcWriter::UserColour(int r, int g, int b) {
  return Feature("user_defined_colour_feature", {std::to_string(r), std::to_string(g), std::to_string(b)});
}

SfcWriter& SfcWriter::Width(double mm) { return Feature("width_feature", {Number(mm)}); }

SfcWriter& SfcWriter::TextFont(const std::string& face) { return Feature("text_font_feature", {face}); }

SfcWriter& SfcWriter::Line(int layer, int colour, int width, double x1, double y1, double x2, double y2) {
  return Feature("line_feature", {std::to_string(layer), std::to_string(colour), "1", std::to_string(width),
                                  Number(x1), Number(y1), Number(x2), Number(y2)});
}

SfcWriter& SfcWriter::Polyline(int layer, int colour, int width, const std::vector<double>& xs,
                               const std::vector<double>& ys) {
  auto list = [](const std::vector<double>& v) {
    std::string s = "(";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + Number(v[i]);
    return s + ")";
  };
  // The point count comes from xs. Each coordinate list becomes "(v1,v2,...)": for example, {0,
  // 1.5} gives "(0.000000,1.500000)".
  return Feature("polyline_feature", {std::to_string(layer), std::to_string(colour), "1", std::to_string(width),
                                      std::to_string(xs.size()), list(xs), list(ys)});
}

SfcWriter& SfcWriter::Circle(int layer, int colour, int width, double cx, double cy, double r) {
  return Feature("circle_feature", {std::to_string(layer), std::to_string(colour), "1", std::to_string(width),
                                    Number(cx), Number(cy), Number(r)});
}

SfcWriter& SfcWriter::Arc(int layer, int colour, int width, double cx, double cy, double r, bool clockwise,
                          double startDeg, double endDeg) {
  return Feature("arc_feature", {std::to_string(layer), std::to_string(colour), "1", std::to_string(width),
                                 Number(cx), Number(cy), Number(r), clockwise ? "1" : "0", Number(startDeg),
                                 Number(endDeg)});
}

SfcWriter& SfcWriter::Text(int layer, int colour, int font, const std::string& text, double x, double y,
                           double height, double width, double angleDeg, int basePoint, bool vertical) {
  // The string is wrapped in \'...\' so that Feature leaves it as it is; vertical text is written
  // as "2" and horizontal text as "1".
  return Feature("text_string_feature",
                 {std::to_string(layer), std::to_string(colour), std::to_string(font), "\\'" + text + "\\'",
                  Number(x), Number(y), Number(height), Number(width), Number(0), Number(angleDeg), Number(0),
                  std::to_string(basePoint), vertical ? "2" : "1"});
}

std::string SfcWriter::Bytes() const {
  // The features sit in the DATA section, between a fixed header and the closing lines.
  return "ISO-10303-21;\r\nHEADER;\r\n"
         "FILE_DESCRIPTION(('SCADEC level2 feature_mode'),'2;1');\r\n"
         "FILE_NAME('drawing.sfc','2024-01-01T00:00:00',('vek'),('vek'),'vek','vek','');\r\n"
         "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n" +
         body_ + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

bool SfcWriter::Save(const char* path) const {
  // CREATE_ALWAYS replaces an existing file, and a share mode of 0 keeps others from opening it
  // while it is being written.
  const HANDLE h = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  const std::string bytes = Bytes();
  DWORD written = 0;
  // A short write counts as a failure, just as a failed call does.
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  // CloseHandle is evaluated first, so the handle is closed even when the write failed.
  return CloseHandle(h) && ok;
}
