// vektooldemo: a settings tool made only of the framework, so the spooler's
// tool launches can be tried before the real tools exist. It shows the
// sheets of its frame file on the monitor (the drawing placed on the
// machine's paper), lets the placement be typed or clicked and writes the
// records back under the exit code of the tool whose name it runs under.
#pragma once

#include <string>
#include <vector>

#include "tools/frame/frame_host.h"

// The host and exit rule of a program name (without folder or extension,
// case ignored): the demo's own name and unknown names are vektooldemo's.
struct ToolDemoKind {
  VekFrameHostKind host;
  VekFrameExitRule exit_code;
  int cancel_result;
  int no_argument_code;
};
ToolDemoKind ToolDemo_KindOf(const char* program_name);

// One step of the script VEK_TOOLDEMO ("sheet=2;origin=10:20;ok").
struct ToolDemoStep {
  enum Kind { kSheet, kOrigin, kZoom, kClick, kSnapshot, kEnd } kind;
  double x = 0, y = 0;   // origin, click
  int number = 0;        // sheet; the end's command (1, 2, 100..102; 0 system close)
  std::string text;      // zoom word, snapshot path
};
// The steps of a script; false with the bad step named in *error. A script
// without an end step ends with "ok".
bool ToolDemo_ParseScript(const char* script, VekFrameHostKind host, std::vector<ToolDemoStep>* steps,
                          std::string* error);

// The sample: DIR/SAMPLE.DRW and DIR/FRAME.WF with two sheets of machine
// 101 (A3 landscape, A4 portrait), placed automatically. False with the
// reason in *error.
bool ToolDemo_WriteSample(const std::string& dir, std::string* error);

// Template 30000, the main dialog, registered in the program.
constexpr int kToolDemoTemplate = 30000;
void ToolDemo_RegisterTemplate();

int ToolDemo_Main(int argc, char** argv);
