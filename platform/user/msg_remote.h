// Messages to windows of other processes of the user: each process with a
// queue listens on $VEK_RUNDIR/ui/<pid>.sock; a sender connects on first
// need and keeps the connection. Records are length-prefixed; wParam and
// lParam travel as 64-bit numbers, and the blocks the layer owns
// (WM_COPYDATA, WM_SETTEXT, WM_GETTEXT, WM_SETTINGCHANGE's section, layer
// messages with a byte count in wParam) travel as copies.
#pragma once

#include <cstdint>

#include "platform/user/msg_queue.h"

namespace user::msg {

// Starts this process's listener once (nothing when there is no run
// directory: then no other process reaches this one).
void StartListener();

// Posts to a window of process pid. False when the process cannot be
// reached or the message carries a block that only a send may carry.
bool RemotePost(uint32_t pid, HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

// Sends to a window of process pid and waits for the answer (deadline 0:
// none), serving messages sent to this thread meanwhile when serve is set.
// notify: no answer is awaited. False when the process cannot be reached,
// died meanwhile, or the deadline passed (last error ERROR_TIMEOUT).
bool RemoteSend(uint32_t pid, HWND hwnd, UINT message, WPARAM wp, LPARAM lp, uint64_t deadline,
                bool serve, bool notify, LRESULT* result);

// Sends the answer of an item that came from another process.
void RemoteAnswer(SentItem& item, LRESULT result);

}  // namespace user::msg
