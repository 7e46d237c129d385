// vekpenwd's parts of the shared dialog 12000: the width list instead of
// the layer and pen lists, its not-set list by width number and its picks;
// and its layouts of dialogs 12000 and 12400.
#pragma once

#include "tools/pen/pen_main_state.h"

void VekPenWd_RegisterTemplates();
VekPenMainTool VekPenWd_Tool();
// The program: usage, start, host and end; the exit code.
int VekPenWd_Main(int argc, char** argv);
