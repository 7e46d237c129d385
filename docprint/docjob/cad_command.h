// DXF and DWG documents become drawing databases through the exchange
// converter XCHGCAD, steered by the converter settings of machine 0
// (section "DXF2DRF" of its per-machine settings).
#pragma once

#include <string>

enum CadKind { kCadKindTuf = 1, kCadKindDxf = 2, kCadKindDwg = 3 };

struct CadConvSettings {
  long size_id = 0;        // 1..12 a standard paper, 13 a free size, else none
  double free_x = 0.0;     // free paper width (size 13)
  double free_y = 0.0;     // free paper height (size 13)
  long dir = 0;            // 1 portrait, 2 landscape (standard papers only)
  double scale = 0.0;      // used when |scale| > 0.00001
  long zahyou_id = 0;      // coordinate system 0 or 1
};

// The six settings of machine 0, each with its default when missing.
CadConvSettings CadConv_ReadSettings();

// The converter's command line: program, switch, CAD file, drawing, paper,
// orientation, scale, coordinates and "/L", each followed by one blank (an
// empty part leaves two). Paths holding a blank are quoted, so Linux paths
// (which have no blank-free short form) arrive as one argument.
std::string CadConv_CommandLine(const char* program_folder, CadKind kind, const char* cad_file,
                                const char* drawing, const CadConvSettings& settings);

// A path as one command-line argument: kept when it already begins with a
// double quote and holds no other (a missing closing quote added), quoted
// when it holds a blank or a double quote, else as it is. Quotes and the
// backslashes before them are escaped as the run-time split reads them, so
// whatever a name holds it arrives as one argument.
std::string CadConv_QuoteArg(const char* path);
// A text as one command-line argument, always in double quotes, escaped so.
std::string CadConv_Quoted(const char* text);

// Runs XCHGCAD of the program folder and waits: 0 when it ran and exited 0,
// else the start failure code or its exit code.
int CadConv_DxfToDrawing(const char* cad_file, const char* drawing);
int CadConv_DwgToDrawing(const char* cad_file, const char* drawing);
