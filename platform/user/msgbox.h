// Message boxes, beeps, flashing, and the event log of the user interface.
//
// Headless, a message box has nobody to read it: it is answered by the
// process's responder (tests), else by VEK_MSGBOX (ok, cancel, yes, no,
// default), else by its default button. Every box writes one line to the
// debug trace (CP932) and one to standard error (UTF-8): caption, text,
// buttons, flags and the answer, so nothing shown is lost. Boxes may come
// from any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user_types.h"

// Box types: one set of flags, so they combine without casts.
enum : UINT {
  // Buttons.
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_CANCELTRYCONTINUE = 0x6,
  // Icons.
  MB_ICONHAND = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40,
  // Default button, modality and the rest.
  MB_DEFBUTTON1 = 0x000,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_DEFBUTTON4 = 0x300,
  MB_APPLMODAL = 0x0000,
  MB_SYSTEMMODAL = 0x1000,
  MB_TASKMODAL = 0x2000,
  MB_HELP = 0x4000,
  MB_NOFOCUS = 0x8000,
  MB_SETFOREGROUND = 0x10000,
  MB_DEFAULT_DESKTOP_ONLY = 0x20000,
  MB_TOPMOST = 0x40000,
  MB_RIGHT = 0x80000,
  MB_RTLREADING = 0x100000,
  MB_SERVICE_NOTIFICATION = 0x200000,
  MB_TYPEMASK = 0xF,
  MB_ICONMASK = 0xF0,
  MB_DEFMASK = 0xF00,
  MB_MODEMASK = 0x3000,
  MB_MISCMASK = 0xC000,
};
// Answers beyond the standard ones of user_types.h.
enum : int { IDTRYAGAIN = 10, IDCONTINUE = 11 };
// MessageBeep: the MB_ICON* values, or this.
constexpr UINT MB_SIMPLEBEEP = 0xFFFFFFFFu;

// The answer (IDOK...); 0 only when the type names no known buttons.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD languageId);
// No sound: an event log line and a trace line.
BOOL MessageBeep(UINT type);
// The previous flash state (as on Windows, whether the caption showed
// active); an event log line and a trace line.
BOOL FlashWindow(HWND hwnd, BOOL invert);

// The process's message box responder: returns the answer (IDOK...) or 0
// for "the default". An answer the box has no button for is taken as its
// counterpart (ok and yes, cancel and no), else as the default. Null removes
// it.
using MsgBoxResponder = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void Ui_SetMsgBoxResponder(MsgBoxResponder responder);

// The event log: readable lines for beeps, flashes, tray changes and
// popups, in order, for tests. Any thread.
void Ui_EventLogAdd(const std::string& line);
std::vector<std::string> Ui_EventLogLines();
void Ui_EventLogClear();
