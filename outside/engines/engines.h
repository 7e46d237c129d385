// The print engines the spooler starts for class 2 sheets: TXTPRN prints a
// text, CSHTPRN a calculation sheet, DRVVKFTF an FTF file and PRNQDML a
// document. Each reads the parameter file the spooler wrote for it, checks
// it and the files it names, and puts its document out on the machine's
// printer through the print layer: the text itself, or one summary page
// (engine, sheet, keys, paths) for the stand-ins of the other three.
//
// Texts (paths, the reasons in *why) are CP932. Exit codes are the same for
// all four programs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "driver/plot/drv_variant.h"
#include "toolframe/printsheet/print_condition.h"

constexpr int kEnginePrinted = 0;
constexpr int kEngineBadInput = 1;
constexpr int kEngineNotPrinted = 2;  // no printer, printing failed or stopped

// --- Parameter files -------------------------------------------------------
// Lines "KEY value" (one blank between, the value to the line's end, so a
// path may hold blanks), CR LF or LF. The spooler writes them in a fixed
// order; a file out of that order, with an unknown or repeated key, a value
// that is empty or as long as a path field, or anything after the closing
// line is refused.

// TXTPRN's file: "OUTPUT_ID PRINTER", "SHEETFILE", "PROPERTYFILE" (optional),
// "TERMINATE".
struct TxtPrnParams {
  std::string sheet_file;
  std::string property_file;  // empty: none
};
// CSHTPRN's file: "PRINTFLG PRINTER|VIEW", "SHEETID n", "K3S path" (kind 2)
// or "TEXT path" (other kinds), "SHEETREC", "PROPERTYFILE" (optional), "EOF".
struct CshtPrnParams {
  bool to_printer = true;
  int sheet_id = 0;
  std::string data_word;  // "K3S" or "TEXT"
  std::string data_file;
  std::string sheet_file;
  std::string property_file;
};
// PRNQDML's file: "PSHEET", "PROPERTY" (optional), "DRVNAME" (not for TIFF
// documents), "QDMLNAME".
struct PrnQdmlParams {
  std::string sheet_file;
  std::string property_file;
  std::string converter;  // empty: none
  std::string document;
};

// 1 read, or 0 with *why.
int Engine_ReadTxtPrnParams(const char* path, TxtPrnParams* out, std::string* why);
int Engine_ReadCshtPrnParams(const char* path, CshtPrnParams* out, std::string* why);
int Engine_ReadPrnQdmlParams(const char* path, PrnQdmlParams* out, std::string* why);

// The print-sheet file (2048 bytes exactly) of the kind the engine prints
// (0: any class 2 kind). 1, or 0 with *why.
int Engine_ReadSheet(const char* path, int kind, VekPrintCondition* out, std::string* why);

// --- Text pages ------------------------------------------------------------

// A piece of a printed line: its text (CP932, no control byte) and where it
// starts, in the measure's units from the left margin.
struct TextRun {
  int x = 0;
  std::string text;
};
using TextLine = std::vector<TextRun>;
using TextPage = std::vector<TextLine>;

struct TextPageSize {
  int width = 0;           // units the measure gives
  int lines_per_page = 0;  // at least 1
};
// Width of one character (1 or 2 bytes of CP932).
using TextMeasure = std::function<int(const char* ch, size_t len)>;

// Lays CP932 text out on pages: CR LF, LF and a lone CR end a line; a form
// feed starts a page; tabs stop every 8 widths of "0"; a line wraps before
// the character that would pass the width; a byte that is no character
// of CP932 (and any other control byte) prints as "・". An empty text gives
// one empty page; a text ending in a form feed no blank page after it.
std::vector<TextPage> Engine_LayoutText(const std::string& text, const TextPageSize& size,
                                        const TextMeasure& measure);

// --- Printing --------------------------------------------------------------

// The printer a sheet goes to: the property file's, else the machine's print
// driver (device information), else the default printer. Its settings:
// the property file's (when it is for that printer) or the printer's own,
// then the sheet's paper (540) and copies (203). 1, or 0 with *why and
// kEngineBadInput or kEngineNotPrinted in *code.
struct EnginePrintJob {
  std::string printer;
  std::string title;
  int machine_id = 0;
  std::vector<unsigned char> devmode;  // a DEVMODEA
  // The sheet whose page range, page numbers, date and titles the pages
  // carry (none: every page, no lines in the margins).
  const VekPrintCondition* sheet = nullptr;
  // A summary page stands for the whole sheet: it is printed whatever the
  // range, with the lines of the first page the range prints.
  bool summary = false;
};
int Engine_ChoosePrinter(const VekPrintCondition& sheet, const std::string& property_file, EnginePrintJob* job,
                         int* code, std::string* why);

// Prints the text as Engine_LayoutText lays it out, in "ＭＳ ゴシック" 10.5 pt
// with 15 mm margins. With a sheet, only the pages of its range are printed
// and each carries the sheet's page lines (VekCalc_PageLines) in its top and
// bottom margins in "ＭＳ 明朝" 9 pt. The machine's stop flag is asked before every page and
// by the print layer's abort procedure: once set, the document is dropped.
// kEnginePrinted, or kEngineNotPrinted with *why.
int Engine_PrintText(const EnginePrintJob& job, const std::string& text, std::string* why);

// --- The engines -----------------------------------------------------------

// Each: the whole run of one program, its exit code; *why says what failed.
int Engine_TxtPrn(const char* text_path, const char* param_path, std::string* why);
int Engine_CshtPrn(const char* param_path, std::string* why);
int Engine_PrnQdml(const char* param_path, std::string* why);
// The FTF engine on a sheet record: `second` is the printer property file
// (optional), or "/PMP:PATH" to write the page script to PATH and run
// nothing (the PDF maker's page count).
int Engine_DrvVkFtf(const char* record_path, const char* second, std::string* why);

// The PDF maker's builds: the PDF property file where the printing builds
// take a printer property file, and DRVVKPRT.EXE where they run DRVVKPRN.EXE.
int Engine_PrnQdmlT(const char* param_path, std::string* why);
int Engine_DrvVkFtt(const char* record_path, const char* pdf_property_path, std::string* why);
// The text turned into FTF for its sheet (a page of the book: its numbers
// from print-sheet 460-463), laid out as the FTF engine lays it out.
int Engine_TxtPrnT(const char* text_path, const char* param_path, std::string* why);

// A page job: the script written by `write` into a temporary file, then the
// variant's output program run on it. Without a property file the output
// stage gets the settings of the printer the engines choose for the sheet.
// `write` answers 1 written or 0, and sets *stopped when the machine's stop
// flag ended it. The engine's exit code, *why when it is not 0.
using EngineScriptWriter = std::function<int(const char* script, const char* property_file, bool* stopped)>;
int Engine_RunScript(const VekPrintCondition& sheet, const std::string& property_file, const VekDrvVariant& variant,
                     const char* engine, std::string* why, const EngineScriptWriter& write);

// Reads a whole file of at most limit bytes. 1, or 0 with *why.
int Engine_ReadFile(const char* path, size_t limit, std::string* out, std::string* why);
