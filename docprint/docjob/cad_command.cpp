#include "docprint/docjob/cad_command.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#include "maker/settings/settings.h"
#include "platform/kernel/path_split.h"
#include "platform/kernel/text.h"
#include "spooler/proc_run.h"

namespace {

std::string readSetting(const char* key, const char* default_value) {
  char value[64] = {};
  VekIni_ReadMidIni("DXF2DRF", key, default_value, value, sizeof value);
  return value;
}

// The converter reads any C-locale number; the scale is written with 16
// significant digits whatever the process locale says, and a trailing "."
// (as the old run-time left after "1") removed.
std::string scaleText(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(16);
  out << value;
  std::string text = out.str();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string fixedOne(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.setf(std::ios::fixed);
  out.precision(1);
  out << value;
  return out.str();
}

int runConverter(CadKind kind, const char* cad_file, const char* drawing) {
  const CadConvSettings settings = CadConv_ReadSettings();
  char folder[260] = {};
  VekIni_GetQuzprogsDir(folder);
  const std::string command = CadConv_CommandLine(folder, kind, cad_file, drawing, settings);
  int exit_code = 0;
  const int started = VekProc_RunCommand(command.c_str(), 1, &exit_code);
  if (started != 0) return started;
  return exit_code;
}

}  // namespace

CadConvSettings CadConv_ReadSettings() {
  CadConvSettings s;
  VekIni_ReadMidIni_Open(0);
  s.size_id = std::atol(readSetting("SizeID", "0").c_str());
  s.free_x = std::atof(readSetting("FreeSizeX", "0.0").c_str());
  s.free_y = std::atof(readSetting("FreeSizeY", "0.0").c_str());
  s.dir = std::atol(readSetting("Dir", "0").c_str());
  s.scale = std::atof(readSetting("Scale", "0").c_str());
  s.zahyou_id = std::atol(readSetting("ZahyouID", "0").c_str());
  VekIni_ReadMidIni_Close();
  return s;
}

std::string CadConv_QuoteArg(const char* path) {
  std::string p = path ? path : "";
  // A caller's own quotes around a path without further quotes are kept
  // (a missing closing quote added); any other quote belongs to the name.
  bool quote = p.find_first_of(" \t\"") != std::string::npos;
  if (!p.empty() && p.front() == '"') {
    std::string inner = p.substr(1);
    if (!inner.empty() && inner.back() == '"') inner.pop_back();
    if (inner.find('"') == std::string::npos) {
      p = inner;
      quote = true;
    }
  }
  return quote ? CadConv_Quoted(p.c_str()) : p;
}

std::string CadConv_Quoted(const char* text) {
  const std::string p = text ? text : "";
  // Quoted to match the run-time split: backslashes are doubled before a
  // quote of the text and before the closing quote, and a quote of the text
  // is escaped, so that no part of it can end the argument early.
  // Double-byte characters are copied whole: a trail byte 0x5C is no
  // backslash.
  std::string out = "\"";
  size_t backslashes = 0;
  for (size_t i = 0; i < p.size();) {
    const size_t len = std::max<size_t>(1, Kernel_CharLen(p.c_str() + i));
    if (len == 1 && p[i] == '\\') {
      ++backslashes;
    } else if (len == 1 && p[i] == '"') {
      out.append(backslashes + 1, '\\');
      backslashes = 0;
    } else {
      backslashes = 0;
    }
    out.append(p, i, len);
    i += len;
  }
  out.append(backslashes, '\\');
  out += '"';
  return out;
}

std::string CadConv_CommandLine(const char* program_folder, CadKind kind, const char* cad_file,
                                const char* drawing, const CadConvSettings& s) {
  std::string folder = program_folder ? program_folder : "";
  if (!folder.empty() && !Path_EndsInSeparator(folder)) folder += '\\';
  const bool standard_paper = s.size_id >= 1 && s.size_id <= 12;

  std::string paper;
  if (standard_paper) {
    char text[16];
    std::snprintf(text, sizeof text, "/P%02ld", s.size_id);
    paper = text;
  } else if (s.size_id == 13) {
    paper = "/P" + fixedOne(s.free_y) + "," + fixedOne(s.free_x);  // height first
  } else {
    paper = "/P00";
  }
  std::string orientation;
  if (standard_paper && (s.dir == 1 || s.dir == 2)) orientation = "/D" + std::to_string(s.dir);
  std::string scale;
  if (std::fabs(s.scale) > 0.00001) scale = "/S" + scaleText(std::fabs(s.scale));
  std::string coordinates;
  if (s.zahyou_id == 0 || s.zahyou_id == 1) coordinates = "/Z" + std::to_string(s.zahyou_id);

  const std::string parts[] = {folder + "XCHGCAD.EXE", kind == kCadKindDwg ? "/DWG" : "/DXF",
                               CadConv_QuoteArg(cad_file), CadConv_QuoteArg(drawing), paper, orientation,
                               scale, coordinates, "/L"};
  std::string line;
  for (const std::string& part : parts) line += part + ' ';
  return line;
}

int CadConv_DxfToDrawing(const char* cad_file, const char* drawing) {
  return runConverter(kCadKindDxf, cad_file, drawing);
}

int CadConv_DwgToDrawing(const char* cad_file, const char* drawing) {
  return runConverter(kCadKindDwg, cad_file, drawing);
}
