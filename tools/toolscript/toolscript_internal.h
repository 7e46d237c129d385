// The runner's state and the seams between its files.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/toolscript/toolscript.h"

struct ToolScriptState {
  HWND host = 0;
  int cancel_code = 2;
  std::vector<std::string> steps;
  size_t next = 0;          // index of the next step
  UINT_PTR timer = 0;
  int depth = 0;            // steps running (a modal loop nests the next one)
  size_t modal_at_step = 0; // modal dialogs open when the running step began
  std::set<HWND> hooked;    // modal dialogs whose loop has gone idle
  std::map<std::string, ToolScriptHandler> tool_steps;
  int machine_id = 0;
  int listener_kind = 0;
  bool hooks_installed = false;  // the dialog hook and the box responder
  bool failed = false;           // a step failed since the script was attached
  int msgbox_answer = 0;
  int colour_answer = -1;  // the next colour dialog's colour (0x00BBGGRR), -1 none
  bool waiting = false;           // a wait= step is running since wait_start
  DWORD wait_start = 0;           // GetTickCount()
  unsigned wait_limit_ms = 60000;    // the answer of the next message box (0: none)
  bool sleeping = false;          // a sleep= step is running since sleep_start
  DWORD sleep_start = 0;          // GetTickCount()
};
ToolScriptState& ToolScript_State();

// The open dialogs of this thread, newest first: modal dialogs, then the
// other top-level dialogs (sub-dialogs), then the dialogs inside the host.
std::vector<HWND> ToolScript_OpenDialogs();
// The modal dialogs still running their loop.
std::vector<HWND> ToolScript_ModalDialogs();

// Runs a built-in step; *known false when there is no step of that name.
ToolScriptStatus ToolScript_RunBuiltin(const std::string& name, const std::string& argument, std::string* reason,
                                       bool* known);
// Writes a status message into the device link's status pipe and reads the
// echo: state 7 code 6 with the point for digitize=, the state alone else.
ToolScriptStatus ToolScript_SendStatus(int state, int code, double x, double y, std::string* reason);

// Writes UTF-8 text straight to a descriptor: the process's streams turn
// CP932 into UTF-8 on a terminal and would garble text already in UTF-8.
void ToolScript_WriteUtf8(int fd, const std::string& text);

// "X:Y" as two numbers.
bool ToolScript_ParsePair(const std::string& text, double* x, double* y);
// Splits a script into its steps: ";" between steps, or "@file" with one
// step a line (blank lines and CR ignored). False with the reason when the
// file cannot be read.
bool ToolScript_SplitSteps(const std::string& script, std::vector<std::string>* steps, std::string* reason);

// The control a step names when an operator could use it: shown and enabled
// in windows that are; 0 with the reason.
HWND ToolScript_UsableControl(const std::string& name, std::string* reason);
// Whether the window's class is this one (without ASCII case).
bool ToolScript_IsClass(HWND window, const char* name);
// "ID:REST" with the control's name (ID or T.ID) before the first colon.
bool ToolScript_SplitIdArgument(const std::string& argument, std::string* id, std::string* rest);

// slider=ID:POS, spin=ID:up|down and sleep=MS (toolscript_motion.cpp).
ToolScriptStatus ToolScript_StepSlider(const std::string& argument, std::string* reason);
ToolScriptStatus ToolScript_StepSpin(const std::string& argument, std::string* reason);
ToolScriptStatus ToolScript_StepSleep(const std::string& argument, std::string* reason);
