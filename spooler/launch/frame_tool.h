// Inside the spooler program: the one thread routine every settings tool
// that works on a frame file runs, whether the dialog started it itself
// (VEKPSET, VEKEXPRN, VEKPENOF) or through a launcher (VEKHARD, VEKYOSHI,
// the pen-group tools).
#pragma once

#include <string>
#include <vector>

// Which exit codes mean that the tool has nothing to give back, so that its
// frame file goes at once.
enum class FrameToolRule {
  kDialogTool,    // 0 (nothing changed) or -1 (not started)
  kLauncherTool,  // anything but 0
};

struct FrameToolRun {
  const char* program = "";        // suite name, as the program table knows it
  std::vector<std::string> args;   // after argv[0]
  std::string frame;
  std::string bring_down;          // a drawing to convert down first, or empty
  FrameToolRule rule = FrameToolRule::kDialogTool;
};

// On the tool's thread: brings the drawing down when asked (its result is
// not looked at: the tool says what it cannot read), runs the tool and
// waits, deletes the frame when there is nothing to read back, and marks
// the tool done for the dialog, which reads back what is left when the end
// code arrives. The exit code (-1: not started).
int VekSpool_RunFrameTool(const FrameToolRun& run);

// A tool whose thread could not be started counts as a program that did
// not start: its frame goes and the dialog may take its controls back.
void VekSpool_FrameToolNotStarted(const std::string& frame);
