// Command lines of the converter programs.
#pragma once

#include <string>
#include <vector>

#include "outside/xchgcad/dxf_convert.h"
#include "platform/kernel/progress_line.h"

struct DxfCadArgs {
  bool dwg_switch = false;       // /DWG (the content decides all the same)
  std::string cad, drawing;      // CP932 as given
  DxfConvertOptions options;
};

// xchgcad /DXF|/DWG CADFILE DRAWING [/Pnn|/Ph,w] [/D0|/D1|/D2] [/Ss] [/Z0|/Z1] [/L]
// False with the reason (UTF-8) for a usage error.
bool Dxf_ParseCadArgs(const std::vector<std::string>& args, DxfCadArgs* out, std::string* error);

struct DxfToolArgs {
  std::string in, out;           // CP932
  bool replace = false, info = false;
  // The progress line on standard error: on a terminal unless --quiet; --progress anywhere.
  KernelProgressMode progress = KernelProgressMode::kTerminal;
  DxfConvertOptions options;
};

// vekdxf [options] IN OUT. False with the reason (UTF-8).
bool Dxf_ParseToolArgs(const std::vector<std::string>& args, DxfToolArgs* out, std::string* error);

// A standard paper by name ("A4", "b0"): its portrait width and height.
bool Dxf_StandardPaper(const std::string& name, double* w, double* h);
