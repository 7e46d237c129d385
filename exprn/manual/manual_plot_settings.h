// The coordinate plot's settings, kept per machine in section "164" of the
// machine's ini, and where its text goes beside the mark.
#pragma once

struct ManualPlotSettings {
  int mark_stocker = 1;
  int dot_stocker = 0;
  double text_size = 2.5;  // sheet mm
  double mark_size = 2.0;  // sheet mm
  int mark = 1;            // 1..15
  int position = 1;        // 1..8
  char text[81] = {};
};

// The defaults of a machine without section "164": the drawing header's
// text size, mark size and mark kind (0.1 mm and a number; each value
// that is not usable keeps the built-in 2.5, 2.0 and 1).
ManualPlotSettings ManualPlot_Defaults(const int16_t* text_size_01mm, const int16_t* mark_size_01mm,
                                       const int16_t* mark);

// Reads the seven keys with the defaults given. A value the dialog cannot
// use takes its default: stockers outside 0..10, a mark outside 1..15, a
// position outside 1..8, sizes not finite or not above 0; the text is cut
// at 80 bytes, never inside a character.
ManualPlotSettings ManualPlot_LoadSettings(int machine_id, const ManualPlotSettings& defaults);
// Writes the seven keys in their order; false when the ini could not be
// written.
bool ManualPlot_SaveSettings(int machine_id, const ManualPlotSettings& s);

struct ManualPlotBaseline {
  double x1, y1, x2, y2;
};
// The text's baseline beside the mark at (x, y): n characters of size S
// make it n x S long; M is the mark size; position 1..8 runs over the 3 x 3
// grid without its centre in reading order (any other: both ends at the
// point). A back side mirrors the position left-right first (the caller
// swaps the ends).
ManualPlotBaseline ManualPlot_PlaceText(double x, double y, double text_size, double mark_size, int position,
                                        const char* text, bool back_side);
