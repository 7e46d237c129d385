/*
 * Thin wrappers over platform sleep and error mode; Os_IsNT returns 1 unconditionally.
 */
#include "drawlib/system_calls.h"

#include "platform/kernel/system.h"

int Sys_Sleep(unsigned milliseconds) {
  Sleep(milliseconds);
  return 0;
}

unsigned Sys_SetErrorMode() { return SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

int Os_IsNT() { return 1; }
