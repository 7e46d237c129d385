// Texts of the send-status window that depend only on their inputs.
#pragma once

#include <cstddef>
#include <string>

#include "platform/kernel/win_types.h"

// Column 1: "送信待ち", replaced by each status bit that is set in a fixed
// order, so the last one set wins (a paused job in error shows "エラー").
const char* SplEmu_JobStateText(DWORD status);

// Column 2 for t total and d printed pages (low 16 bits of each): "d' / n"
// while printing with d > 0, else "n", where n = t + d and d' the smaller of
// d and n. Empty when n is 0 (the column keeps what it shows).
std::string SplEmu_PagesText(DWORD total, DWORD printed, bool printing);

// The window title without the state suffixes, then with the one the
// queue's state asks for: "<<ＶＥＫ印刷中>>" while paused and held, " - 一時停止"
// while paused by itself.
std::string SplEmu_TitleForState(const std::string& title, bool paused, bool held);
