// Writes small SXF feature-comment files: the fixtures of tests here and of
// the programs that print STEP/SXF documents. Every feature goes in its own
// comment with a running instance number; numbers are written with six
// decimals and every parameter quoted, as the common writers do.
#pragma once

#include <string>
#include <vector>

class SfcWriter {
 public:
  // A feature of any name with its parameters as they are to appear
  // (quoted on writing); for the features below and for faulty files.
  SfcWriter& Feature(const std::string& name, const std::vector<std::string>& params);
  // drawing_sheet_feature: kind 0..4 (A0..A4) or 9 (free, width × height).
  SfcWriter& Sheet(int kind, int orient, double width = 0, double height = 0);
  SfcWriter& Layer(const std::string& name, bool shown = true);
  SfcWriter& UserColour(int r, int g, int b);
  SfcWriter& Width(double mm);
  SfcWriter& TextFont(const std::string& face);
  SfcWriter& Line(int layer, int colour, int width, double x1, double y1, double x2, double y2);
  SfcWriter& Polyline(int layer, int colour, int width, const std::vector<double>& xs, const std::vector<double>& ys);
  SfcWriter& Circle(int layer, int colour, int width, double cx, double cy, double r);
  SfcWriter& Arc(int layer, int colour, int width, double cx, double cy, double r, bool clockwise,
                 double startDeg, double endDeg);
  // text_string_feature; the string in \'...\' as SXF writers put it.
  SfcWriter& Text(int layer, int colour, int font, const std::string& text, double x, double y, double height,
                  double width, double angleDeg, int basePoint, bool vertical = false);

  // The whole file: ISO 10303-21 framing with CR LF line ends.
  std::string Bytes() const;
  // Writes the file (a Windows path, mapped by the kernel). False when it
  // cannot be written.
  bool Save(const char* path) const;

  static std::string Number(double v);

 private:
  std::string body_;
  int next_ = 10;
};
