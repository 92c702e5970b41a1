// The time limit on the test's exchanges with an X server: a real-time timer whose signal cuts the
// connection, and the note of connections lost.
#include "x_answer.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <set>
#include <stdexcept>

namespace {

int answer_ms = X_ANSWER_MS;

// What the timer's signal acts on, and whether it came.
volatile sig_atomic_t cut_fd = -1;
volatile sig_atomic_t kill_pid = -1;
volatile sig_atomic_t time_ran_out = 0;

// The displays whose loss the test survives, those lost, and the I/O error handler Xlib had before.
std::set<Display *> survivors;
std::set<Display *> lost;
XIOErrorHandler earlier_handler = nullptr;

// The timer's signal: cuts the connection, or kills the server that has none yet. Both calls are
// safe in a signal handler, and the cut wakes Xlib's wait wherever it runs.
extern "C" void cut_off(int)
{
    time_ran_out = 1;
    if (cut_fd >= 0)
        shutdown(cut_fd, SHUT_RDWR);
    if (kill_pid > 0)
        kill(kill_pid, SIGKILL);
}

// Installs the timer's signal handler, once. A write on a cut connection must fail rather than
// end the test with SIGPIPE, so that signal is ignored (start_child restores it in children).
void install_once()
{
    static bool installed = false;
    if (installed)
        return;
    struct sigaction act {};
    act.sa_handler = cut_off;
    sigemptyset(&act.sa_mask);
    sigaction(SIGALRM, &act, nullptr);
    signal(SIGPIPE, SIG_IGN);
    installed = true;
}

// Sets the real-time timer to ms, or stops it with 0.
void set_timer(int ms)
{
    itimerval t{};
    t.it_value.tv_sec = ms / 1000;
    t.it_value.tv_usec = (ms % 1000) * 1000;
    setitimer(ITIMER_REAL, &t, nullptr);
}

// Xlib's I/O error handler: notes a survivor's loss and returns, so that Xlib calls the display's
// exit handler (which returns too); any other display is handed to the handler Xlib had before.
int note_loss(Display *dpy)
{
    if (survivors.count(dpy)) {
        lost.insert(dpy);
        return 0;
    }
    return earlier_handler ? earlier_handler(dpy) : 0;
}

// The display's exit handler after an I/O error: carries on.
void carry_on(Display *, void *)
{
}

} // namespace

// Sets the time allowed for each answer.
void set_x_answer_ms(int ms)
{
    answer_ms = ms;
}

// The time allowed for each answer.
int x_answer_ms()
{
    return answer_ms;
}

// Arms the timer for one exchange.
AnswerTimer::AnswerTimer(int fd, pid_t server)
{
    install_once();
    time_ran_out = 0;
    cut_fd = fd;
    kill_pid = server;
    set_timer(answer_ms);
}

// Disarms the timer if ran_out() has not.
AnswerTimer::~AnswerTimer()
{
    ran_out();
}

// Stops the timer and reads whether its signal came.
bool AnswerTimer::ran_out()
{
    if (armed_) {
        set_timer(0);
        cut_fd = -1;
        kill_pid = -1;
        ran_out_ = time_ran_out != 0;
        armed_ = false;
    }
    return ran_out_;
}

// Registers the display with Xlib's handlers for a lost connection.
void survive_connection_loss(Display *dpy)
{
    XIOErrorHandler previous = XSetIOErrorHandler(note_loss);
    if (previous != note_loss)
        earlier_handler = previous;
    XSetIOErrorExitHandler(dpy, carry_on, nullptr);
    survivors.insert(dpy);
}

// True once Xlib reported the connection lost.
bool connection_lost(Display *dpy)
{
    return lost.count(dpy) != 0;
}

// Drops the display from both sets.
void forget_display(Display *dpy)
{
    survivors.erase(dpy);
    lost.erase(dpy);
}

// Names the failed exchange: the time run out, a connection lost during it, or lost before it.
void check_answer(Display *dpy, const std::string &what, AnswerTimer *timer)
{
    const std::string server = std::string("the X server ") + DisplayString(dpy);
    if (timer && timer->ran_out())
        throw std::runtime_error(server + " did not answer within " + std::to_string(answer_ms) +
                                 " ms when asked for " + what + " (the test's connection to it was cut)");
    if (connection_lost(dpy))
        throw std::runtime_error("the connection to " + server + " was lost " +
                                 (timer ? "while waiting for " : "before asking for ") + what);
}
