// The VEK_TEST_* variables through which integration tests run real programs
// against a chosen computer (processors, memory, free disk).
#pragma once

#include <cstdint>

// The variable's whole positive number times unit; 0 when it is unset, not a
// number, zero or too large, so the real fact is used.
uint64_t Kernel_TestFact(const char* variable, uint64_t unit);
