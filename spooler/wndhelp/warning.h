// The warning box: system-modal, without owner, stop icon, titled "注意".
#pragma once

// Formats the text (at most 511 bytes, cut on a character) and shows it.
void VekMsg_Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
