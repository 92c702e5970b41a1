// Tells a running game that the user's session ends, as Windows does at log-off: the game's
// window gets WM_QUERYENDSESSION and then WM_ENDSESSION. The tests use it under Wine.
//   end_session.exe WINDOW_TITLE
// Ends with 0 when the messages were delivered, 1 when no window has that title, 2 on bad usage.

#include <windows.h>

#include <cstdio>

// How long each message may take to be handled (milliseconds).
const UINT MESSAGE_TIMEOUT_MS = 5000;

// Sends the two messages of a session's end to the window with the given title.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: end_session WINDOW_TITLE\n");
        return 2;
    }
    HWND window = FindWindowA(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "end_session: no window is called %s\n", argv[1]);
        return 1;
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, MESSAGE_TIMEOUT_MS, &answer);
    SendMessageTimeoutA(window, WM_ENDSESSION, 1, ENDSESSION_LOGOFF, SMTO_NORMAL, MESSAGE_TIMEOUT_MS, &answer);
    return 0;
}
