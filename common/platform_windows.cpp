// Windows's side of the end requests and the start-up failure report: the console's control
// events, the end of the user's session, and a message box for a player with no terminal.

#include "pacing.h"
#include "end_request.h"
#include "end_request_windows.h"
#include "startup_failure.h"

#include <cstdlib>
#include <string>

namespace {

// How long a console's closing, a log-off or a shut-down waits for the program to end by itself
// before Windows ends it: the handler's thread holds on while the main loop leaves.
const DWORD SHUTDOWN_WAIT_MS = 5000;

} // namespace

// Notes a console's control event as a request; Windows ends the program once this returns from
// a closing, log-off or shut-down event, so for those it first gives the main loop time to leave.
BOOL WINAPI note_console_event(DWORD event)
{
    note_end_request(CONTROL_C_EXIT_STATUS);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(SHUTDOWN_WAIT_MS);
    return TRUE;
}

// Sees the window's messages before the library does: the end of the user's session is noted as
// a request; every message then goes on to the library as before.
int note_session_end(HWND, UINT message, WPARAM wparam, LPARAM, int *)
{
    if (message == WM_ENDSESSION && wparam)
        note_end_request(CONTROL_C_EXIT_STATUS);
    return 1;
}

// Removes the keyboard and the mouse at the program's end, while the window still shows: the
// library's own shut-down closes the window first, and a focus change it brings would have the
// window's thread take the devices again while the main thread waits on that thread (under Wine
// that taking can wait for good).
static void remove_input_before_the_window()
{
    remove_keyboard();
    remove_mouse();
}

// Installs the console handler and the session-end watch on the library's window, and puts the
// input devices' removal ahead of the library's shut-down (handlers registered later run first).
void install_end_request_handlers(const char *)
{
    SetConsoleCtrlHandler(note_console_event, TRUE);
    win_set_msg_pre_proc(note_session_end);
    std::atexit(remove_input_before_the_window);
}

// Windows has no X display to ask about.
std::string display_problem()
{
    return "";
}

// Shows the line in a message box: the library's own, over its window, once the library runs.
void show_startup_failure(const std::string &line)
{
    if (system_driver)
        allegro_message("%s", line.c_str());
    else
        MessageBoxA(nullptr, line.c_str(), "", MB_OK | MB_ICONERROR);
}

// The loop spins on its clock for the whole wait.
void spend_waiting_time(std::chrono::nanoseconds)
{
}

// The loop runs as fast as it can.
void pace_to_display()
{
}
