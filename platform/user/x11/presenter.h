// The X11 presenter: shows this process's visible top-level windows on an
// X display, copies their pixels as the program paints, and turns the
// operator's mouse, keyboard, Japanese text input, focus, moves and closes
// into the window layer's input.
#pragma once

// Installs the presenter when the configuration asks for it: `[ui] present`
// of vek.conf (auto, x11, off; the environment variable VEK_PRESENT
// overrides it); auto presents when $DISPLAY is set. Call right after
// Kernel_InitProcess, before any window is made. Nothing connects to the
// display until the first top-level window becomes visible. Returns true
// when the presenter was installed.
//
// With VEK_SNAPSHOT=FILE in the environment, SIGUSR1 writes the PNG
// snapshot of the program's main window (its first shown top-level window
// still visible) to FILE; once that repaint is on the display the UI log
// says "snapshot hwnd=...". Programs that answer SIGUSR1 themselves install
// their handler afterwards.
bool UiX11_Install();
