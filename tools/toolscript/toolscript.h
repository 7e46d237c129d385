// The script runner of the sheet tools. When VEK_TOOLSCRIPT is set (steps
// separated by ";", or "@file" with one step a line, UTF-8), the tool's
// windows are driven step by step from the message loop once its queue is
// idle, in the tool's modal loops as well, so a tool runs headless in tests
// and reviews exactly as an operator would drive it.
//
// A step that fails (unknown, a control missing or disabled, a wait that
// times out) writes "toolscript: step N '<step>': <reason>" to standard
// error, drops the remaining steps and takes the host's Cancel road. When
// the steps run out the tool waits for its operator.
#pragma once

#include <functional>
#include <string>

#include "platform/user/user_types.h"

// What a step handler answers: done, failed (the reason said), or not yet
// (the runner asks again on its next idle turn).
enum class ToolScriptStatus { kDone, kFailed, kAgain };
using ToolScriptHandler = std::function<ToolScriptStatus(const std::string& argument, std::string* reason)>;

// Called at the end of a tool's host constructor with the host's Cancel
// command (2, or 100 for a result panel); a tool without a host passes 0
// as host and its steps run in its modal loops. Nothing happens without
// VEK_TOOLSCRIPT. A script file that cannot be read fails like a step.
void ToolScript_Attach(HWND host, int cancel_code);
// The same with the script given (tests and tools that read it elsewhere).
void ToolScript_AttachText(HWND host, int cancel_code, const std::string& script);
// The tool's device link: the status pipe "\PIPE\DMI<mid>-<kind>" that
// digitize= and status= write into.
void ToolScript_SetDeviceLink(int machine_id, int listener_kind);
// A step of the tool's own ("name=argument" or the bare name); it replaces a
// built-in step of the same name.
void ToolScript_AddStep(const std::string& name, ToolScriptHandler handler);
// Whether steps remain to be run.
bool ToolScript_Running();
// Whether a step failed (its steps were dropped and the Cancel road taken),
// so a tool can end with a failure code of its own.
bool ToolScript_Failed();
// Stops the runner and forgets its steps, the tool's steps and the device
// link (tests run several tools in one process).
void ToolScript_Reset();

// How long wait= waits (60 s; tests shorten it).
void ToolScript_SetWaitLimit(unsigned ms);

// The control a step names: "ID" newest first in the modal dialog, the open
// sub-dialog, the main dialog, then the host; "T.ID" in the open dialog made
// from template T. 0 with the reason when there is none.
HWND ToolScript_FindControl(const std::string& name, std::string* reason);
