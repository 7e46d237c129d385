// Between the box, shell and menu files: the event log with its trace line.
#pragma once

#include <cstddef>
#include <string>

namespace user::boxes {

// Adds the line to the event log and writes it to the debug trace.
void LogEvent(const std::string& line);

// The length of text cut to at most limit bytes, never inside a
// double-byte character.
size_t CutOnCharacter(const std::string& text, size_t limit);

}  // namespace user::boxes
