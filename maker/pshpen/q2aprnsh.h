// Stand-in for the maker's print-sheet library Q2APrnSh: the pen settings of
// a print-condition file (".PSH"), by pen (colour) number or by layer name.
// The file format is ours; see README.md.
#pragma once

#include <cstdint>

// 1 when the file exists and every line is well formed, else 0.
int Q2PrnSht_QueryPshFormat(const char* path);
// 1 colours by pen number, 2 by layer; 0 for an unusable file.
int Q2PrnSht_GetPshPenMode(const char* path);
// Stores mode 1 or 2 (a missing file is created). 1 stored, 0 not.
int Q2PrnSht_SetPshPenMode(const char* path, int mode);

// Getters: 1 with the entry; else 0 with the defaults of the number (a
// layer: those of number 0). An unusable file gives 0 and the defaults.
int Q2PrnSht_GetPshDWGPen_pen(const char* path, int16_t pen, uint8_t* red, uint8_t* green, uint8_t* blue,
                              double* width_mm);
int Q2PrnSht_GetPshDWGPen_layer(const char* path, const char* layer, uint8_t* red, uint8_t* green,
                                uint8_t* blue, double* width_mm);
// Setters (a missing file is created with mode 1; an unusable one is left
// alone). Pens 1..256, widths 0..1000 mm, layer names of 1..255 bytes
// without line ends. 1 stored, 0 not.
int Q2PrnSht_SetPshDWGPen_pen(const char* path, int16_t pen, uint8_t red, uint8_t green, uint8_t blue,
                              double width_mm);
int Q2PrnSht_SetPshDWGPen_layer(const char* path, const char* layer, uint8_t red, uint8_t green, uint8_t blue,
                                double width_mm);

// The defaults of a colour number: its DXF colour (numbers 0, 7 and 256 and
// anything outside 1..255 black) and 0.25 mm.
void Q2PrnSht_GetDefoult_ColorThick(int16_t number, uint8_t* red, uint8_t* green, uint8_t* blue,
                                    double* width_mm);
