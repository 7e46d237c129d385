// The subcommands of vekdev. Each lives in its own vekdev_<name>.cpp and
// registers itself with a static VekDevCommandRegistrar, so adding one
// needs no change to the program's main.
#pragma once

#include <string>

struct VekDevCommand {
  const char* name;
  const char* usage;  // arguments after the name, e.g. "MID"
  // argv[0] is the subcommand's first argument; returns the exit code.
  int (*run)(int argc, char** argv);
};

struct VekDevCommandRegistrar {
  explicit VekDevCommandRegistrar(const VekDevCommand& command);
};

// Writes a CP932 text to standard output as UTF-8 (bytes that have no
// UTF-8 form are written as "?").
void VekDev_Out(const std::string& cp932);
// The same to standard error.
void VekDev_Err(const std::string& cp932);

// A wrong argument of a command: "vekdev: WHAT" (CP932) and the usage on
// standard error; returns 2 for the command to return.
int VekDev_BadArguments(const std::string& what_cp932);
