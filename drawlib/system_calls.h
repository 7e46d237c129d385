// The small system calls every program of the suite links.
#pragma once

// Sleeps; 0.
int Sys_Sleep(unsigned milliseconds);
// Fails critical errors silently and shows no open-file error box; returns
// the previous mode.
unsigned Sys_SetErrorMode();
// 1: the suite always runs on the NT line of the platform.
int Os_IsNT();
