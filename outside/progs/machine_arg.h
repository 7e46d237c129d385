// The machine id argument of the small programs.
#pragma once

#include <cstdlib>

// The machine id of a whole positive number up to 99999, else 0.
inline int Progs_MachineArg(const char* text) {
  char* end = nullptr;
  long mid = std::strtol(text, &end, 10);
  return *text && !*end && mid > 0 && mid <= 99999 ? static_cast<int>(mid) : 0;
}
