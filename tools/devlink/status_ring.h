// Status messages handed to windows. A window message carries only the
// address of a status message (byte 2), so each message posted gets a slot
// of its own in a process-wide ring of 1024: a slot is written again only
// after 1023 later messages, long after its receiver has read it, and a
// message posted while another is being read cannot garble it.
#pragma once

#include "platform/user/user_types.h"
#include "tools/devlink/dev_records.h"

// The window message of a status (WM_USER + 3): wParam 0, lParam the
// address of byte 2 of the message.
constexpr UINT kDevStatusWindowMessage = 0x403;
constexpr int kDevStatusRingSlots = 1024;

// Copies the message into the next slot and posts it to `window`, and also
// to `also` when that is another window (0: none). Posting happens under
// the ring's lock, so every window receives messages in slot order. FALSE
// when a post failed.
BOOL DevStatus_Post(HWND window, const DevStatusMsg& message, HWND also = 0);

// The made-up end of a job: kind 11, state 3, the sub-state, every other
// field 0.
BOOL DevStatus_PostJobEnd(HWND window, int16_t sub_state);

// The message a status window message's lParam points into.
inline const DevStatusMsg* DevStatus_FromLParam(LPARAM lparam) {
  return reinterpret_cast<const DevStatusMsg*>(reinterpret_cast<const unsigned char*>(lparam) - 2);
}
