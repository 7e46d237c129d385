// The system version as the library reports it.
#pragma once

#include "platform/kernel/win_types.h"

// Each output may be null: major, minor and build number of the system, its
// platform (2, the NT line) and the service-pack text (up to 128 bytes with
// its zero). 0, or -9714 when the version cannot be read.
int Os_GetVersion(DWORD* major, DWORD* minor, DWORD* build, DWORD* platform, char* service_pack);
// 1 on the NT platform, else 0; asked once per process and kept.
int Os_IsNTCached();
