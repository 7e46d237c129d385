// The drawing-database manager's end request: a front end that started the
// manager for a job of its own asks it to end once the job is done. The
// request is the 740-byte block with this code; the answer is an i32 at the
// block's arguments (offset 290): 0 ending, every changed drawing written;
// 2 ending, a drawing could not be written; 1 staying, as another program
// uses the manager (a drawing held open by a live process other than the
// asker, or a connection besides the asker's). A manager that does not know
// the request leaves the arguments as sent. The manager and the front ends
// that ask it both read the protocol from here.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int16_t kDbEndUnused = 990;
inline constexpr size_t kDbEndAnswer = 290;
inline constexpr int32_t kDbEnding = 0;
inline constexpr int32_t kDbInUse = 1;
inline constexpr int32_t kDbEndingUnsaved = 2;
