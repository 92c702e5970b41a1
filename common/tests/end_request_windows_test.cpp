// Windows's termination requests: a console's Ctrl+C or Ctrl+Break, and the end of the user's
// session, only note themselves. Each case runs in a new run of this test program, since a request
// and the handlers stay for the process's life.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "end_request.h"
#include "end_request_windows.h"

namespace {

// Runs body in a new run of this test program and expects it to end with status 0.
void expect_in_new_process(const std::function<int()> &body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(body()), ::testing::ExitedWithCode(0), "");
}

class ConsoleEvent : public ::testing::TestWithParam<DWORD> {};

TEST_P(ConsoleEvent, OnlyNotesTheRequest)
{
    DWORD event = GetParam();
    expect_in_new_process([event] {
        if (end_requested() || end_request_status() != 0)
            return 10; // nothing noted before a request
        install_end_request_handlers("game");
        if (end_requested())
            return 11;
        if (!SetConsoleCtrlHandler(note_console_event, FALSE))
            return 12; // the handler was not installed
        if (!note_console_event(event))
            return 13; // the event must count as handled, or Windows ends the program
        if (!end_requested())
            return 14;
        note_console_event(CTRL_BREAK_EVENT);
        return end_request_status() == CONTROL_C_EXIT_STATUS ? 0 : 15;
    });
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEvent, ::testing::Values(CTRL_C_EVENT, CTRL_BREAK_EVENT));

struct MessageCase {
    const char *name;
    UINT message;
    WPARAM wparam;
    bool requests_end;
};

class SessionMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SessionMessage, OnlyTheSessionsEndIsARequestAndEveryMessageGoesOn)
{
    MessageCase c = GetParam();
    expect_in_new_process([c] {
        int result = 0;
        if (note_session_end(nullptr, c.message, c.wparam, 0, &result) == 0)
            return 20; // the library would not see the message
        if (end_requested() != c.requests_end)
            return 21;
        return end_request_status() == (c.requests_end ? CONTROL_C_EXIT_STATUS : 0) ? 0 : 22;
    });
}

INSTANTIATE_TEST_SUITE_P(Messages, SessionMessage,
                         ::testing::Values(MessageCase{"session_ends", WM_ENDSESSION, 1, true},
                                           MessageCase{"end_cancelled", WM_ENDSESSION, 0, false},
                                           MessageCase{"asked_first", WM_QUERYENDSESSION, 0, false},
                                           MessageCase{"close_button", WM_CLOSE, 0, false}),
                         [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.name); });

TEST(EndRequestWindows, TheFirstRequestStands)
{
    expect_in_new_process([] {
        note_end_request(CONTROL_C_EXIT_STATUS);
        note_end_request(7);
        return end_request_status() == CONTROL_C_EXIT_STATUS ? 0 : 1;
    });
}

} // namespace
