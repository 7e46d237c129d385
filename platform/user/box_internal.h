// Between the box, shell, menu and dialog files: the event log with its
// trace line, and byte-limited copies of CP932 texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/user_types.h"

namespace user::boxes {

// The trace takes at most this many bytes a line (the monitor's buffer).
constexpr size_t kTraceMax = 511;

// Adds the line to the event log and writes it to the debug trace.
void LogEvent(const std::string& line);
// Makes the kernel's Beep write "Beep f d" to the event log and the trace.
void InstallBeepLog();

// The length of text cut to at most limit bytes, never inside a
// double-byte character.
size_t CutOnCharacter(std::string_view text, size_t limit);

// Copies text into out (size bytes with the zero), cut as above, and
// terminates it; the bytes copied (0 with nothing written for size 0).
size_t CopyOnCharacter(std::string_view text, char* out, size_t size);

// The box as a modal window of the layer (a presenter shows it); the
// button chosen, 0 when the box could not be made.
int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
            const std::vector<int>& answers, int defaultAnswer);

}  // namespace user::boxes
