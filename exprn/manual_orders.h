// The manual orders that only the special printing tool sends: choose a pen,
// send one drawing element, execute it. Each goes to the device main program
// of the linked machine as one manual order (kind 5) carrying the link's
// status pipe name, and answers the device's reply word: 0 accepted, else
// the caller skips the element. An order that could not be delivered, or
// one sent with no link open, answers kDevOrderFailed.
//
// The Manual* entry points are what the dialogs call; they pass their
// arguments on unchanged, beside DevOrder_ManualMove and DevOrder_ManualSwitch
// of the device link.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"

// The element record (its first u16 is the element kind), the attribute
// block and the text buffer of one manual element.
constexpr int kManualElementSize = 512;
constexpr int kManualAttrSize = 46;
constexpr int kManualTextBufferSize = 81;
// The room for the text in the order, and the byte after it.
constexpr int kManualTextRoom = 80;

uint16_t DevOrder_SendManualPen(HWND window, uint16_t stocker);
// text: the element's text buffer, 81 bytes. A text element (kind 7 or 8)
// sends its text up to its NUL, at most 80 bytes, never cut inside a
// double-byte character, with a NUL after it; any other element sends the
// buffer's first 80 bytes and byte 80 as they stand.
uint16_t DevOrder_SendManualDraw(HWND window, const void* element, const void* attributes, const char* text);
// The value is not sent: execute carries its sub-code alone.
uint16_t DevOrder_SendManualExec(HWND window, int value);

uint16_t DevOrder_ManualPen(HWND window, uint16_t stocker);
uint16_t DevOrder_ManualDraw(HWND window, const void* element, const void* attributes, const char* text);
uint16_t DevOrder_ManualExec(HWND window, int value);

// The bytes of a text element's text that fit the order's 80: up to the
// first NUL of the 81-byte buffer, never ending inside a double-byte
// character.
int ManualText_Length(const char* text);
