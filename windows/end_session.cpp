// Tells a running game that the user's session ends, as Windows does at log-off: the game's
// window gets WM_QUERYENDSESSION and then WM_ENDSESSION. The tests use it under Wine.
//   end_session.exe WINDOW_TITLE
// Ends with 0 when the messages were delivered, 1 when no window has that title, 2 on bad usage.

#include <windows.h>

#include <cstdio>

#include <cstring>

// How long each message may take to be handled (milliseconds).
const UINT MESSAGE_TIMEOUT_MS = 5000;

// The window looked for, and the first top-level window found with that title.
struct search {
    const char *title;
    HWND found;
};

// Keeps the window when its title is the one looked for; goes on while none is found. The title
// is asked of the window itself, which answers for it as its program sets it.
BOOL CALLBACK match_title(HWND window, LPARAM state)
{
    search *s = reinterpret_cast<search *>(state);
    char title[256];
    GetWindowTextA(window, title, sizeof title);
    if (std::strcmp(title, s->title) == 0) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

// Sends the two messages of a session's end to the window with the given title.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: end_session WINDOW_TITLE\n");
        return 2;
    }
    search s{argv[1], nullptr};
    EnumWindows(match_title, reinterpret_cast<LPARAM>(&s));
    if (!s.found) {
        std::fprintf(stderr, "end_session: no window is called %s\n", argv[1]);
        return 1;
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(s.found, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, MESSAGE_TIMEOUT_MS, &answer);
    SendMessageTimeoutA(s.found, WM_ENDSESSION, 1, ENDSESSION_LOGOFF, SMTO_NORMAL, MESSAGE_TIMEOUT_MS, &answer);
    return 0;
}
