#pragma once
// A time limit on each of the test's own exchanges with an X server. Xlib waits for an answer
// without end; here a server that has not answered in time has the test's connection to it cut,
// so that Xlib's wait ends at once with an I/O error, and the call throws std::runtime_error
// naming the answer that never came. A connection once lost stays lost: every later exchange on it
// throws at once instead of waiting.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

// The milliseconds the test waits for one answer of the X server, unless set otherwise.
const int X_ANSWER_MS = 20000;

// Sets the time allowed for each answer from now on; x_answer_ms() reads it.
void set_x_answer_ms(int ms);
int x_answer_ms();

// A limit armed for one exchange: when the time allowed runs out first, the connection on fd is
// shut down, or, where there is no connection yet (fd -1), the server process is killed. Only one
// is armed at a time.
class AnswerTimer {
public:
    AnswerTimer(int fd, pid_t server);
    // Disarms the limit.
    ~AnswerTimer();
    AnswerTimer(const AnswerTimer &) = delete;
    AnswerTimer &operator=(const AnswerTimer &) = delete;

    // Disarms the limit; true when the time had run out first.
    bool ran_out();

private:
    bool armed_ = true;
    bool ran_out_ = false;
};

// Lets the test carry on after the connection to dpy is lost (cut by a limit or broken): Xlib then
// notes the loss instead of ending the test's process, and the display's calls return at once.
void survive_connection_loss(Display *dpy);
// True once the connection to dpy was lost.
bool connection_lost(Display *dpy);
// Forgets the display, which is being closed.
void forget_display(Display *dpy);

// Throws for an exchange that could not be made or finished: the connection lost before it (timer
// null) or during it, or its answer not come in time.
void check_answer(Display *dpy, const std::string &what, AnswerTimer *timer);

// Runs call, one exchange with the server on dpy whose answer is waited for, within the time
// allowed, and returns what it returns. what names the answer, as in "the window's pixels".
template <class Call>
auto x_answer(Display *dpy, const std::string &what, Call call) -> decltype(call())
{
    check_answer(dpy, what, nullptr);
    AnswerTimer timer(ConnectionNumber(dpy), -1);
    auto result = call();
    check_answer(dpy, what, &timer);
    return result;
}
