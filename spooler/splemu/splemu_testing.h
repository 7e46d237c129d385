// Seams for the window's tests.
#pragma once

#include "platform/user/user_types.h"

// How often the window polls its queue when change notification is not to
// be had (ms; 2000 unless a test says otherwise).
void SplEmu_SetPollMs(int ms);
// Replaces FindFirstPrinterChangeNotification (null: the real one), so a
// test can make the change wait fail.
using SplEmuChangeWaitHook = HANDLE (*)(HANDLE printer, DWORD filter);
void SplEmu_SetChangeWaitHook(SplEmuChangeWaitHook hook);
// Replaces EnumPortsA (null: the real one), so a test can have a printer
// system that reports no ports (the print layer always lists FILE:).
using SplEmuEnumPortsHook = BOOL (*)(LPSTR server, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                                     DWORD* returned);
void SplEmu_SetEnumPortsHook(SplEmuEnumPortsHook hook);
// Paints the window into a PNG on the window's own thread.
bool SplEmu_Snapshot(struct SplEmuWindow* emu, const char* png_path);
