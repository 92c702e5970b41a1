#pragma once
// What install_end_request_handlers hands Windows (Windows only; it brings in <winalleg.h>).

#include <allegro.h>
#include <winalleg.h>

// The console's control-event handler: notes the request; a closing, log-off or shut-down event
// then holds Windows back a while, so that the main loop can leave before Windows ends the program.
BOOL WINAPI note_console_event(DWORD event);

// The watch over the library's window messages: notes the end of the user's session as a request
// and passes every message on to the library.
int note_session_end(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int *result);
