// Reading a job-options file as Distiller's "/E" does before it opens the
// options for editing: the file must hold at least one dictionary given to
// setdistillerparams. No editor exists here, so "/E" lists what it read.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One setting: its name without the slash, and its value as written
// (a name, number, string, array or dictionary in one line).
using DistillOption = std::pair<std::string, std::string>;

// The settings of every dictionary given to setdistillerparams or
// setpagedevice, in file order. False when the text holds no dictionary
// given to setdistillerparams, or one that does not close.
bool Distill_ReadJobOptions(const std::string& text, std::vector<DistillOption>* options);

// "/E FILE": reads the file (a suite path), prints "Name value" lines on
// standard output and returns 0; 1 with a line on standard error when the
// file cannot be read or is no job-options file.
int Distill_ShowJobOptions(const std::string& path);
