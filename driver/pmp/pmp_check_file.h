// Checking a script file by its suite path, for pagescript-check and for the
// output-program stand-ins that refuse what they would misprint.
#pragma once

#include <string>
#include <vector>

#include "driver/pmp/pmp_check.h"
#include "platform/kernel/win_types.h"

inline constexpr int kPmpCheckValid = 0;
inline constexpr int kPmpCheckInvalid = 1;
inline constexpr int kPmpCheckUnreadable = 2;

// Reads a whole file. FALSE with the last error set when it cannot.
BOOL Pmp_ReadFile(const char* path, std::string* bytes);

// kPmpCheckValid, kPmpCheckInvalid with the problem, or kPmpCheckUnreadable
// with the error code in *error. warnings (when given): what the printer
// output stage passes over, the first kPmpWarningsKept of them, and in
// *more how many further.
int Pmp_CheckFile(const char* path, bool cancelled, PmpProblem* problem, DWORD* error,
                  std::vector<PmpProblem>* warnings = nullptr, size_t* more = nullptr);
