// The library the late-library tests open (late_real.cpp), and the functions
// of it that the test program and its shared object call through stand-ins
// or define themselves.
#pragma once

#include "platform/latelibs/late_library.h"

inline constexpr LateLib kLateTestLibrary{LATELIBS_TEST_REAL, "the test goes without it"};

extern "C" int vek_late_test_answer(int);
extern "C" int vek_late_test_program(int);
extern "C" int vek_late_test_exported(int);
extern "C" int vek_late_test_call_hidden(int);
extern "C" int vek_late_test_call_program(int);
