// Running the suite's programs in tests: the runner lives with the kernel's
// tests so that every folder's tests can use it.
#pragma once

#include "drawlib/tests/record_bytes.h"
#include "platform/kernel/tests/program_run.h"
