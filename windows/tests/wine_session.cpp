// The Wine session: the private X server and prefix, made ready once and ended at the end.
#include "wine_session.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "child_process.h"
#include "test_clock.h"

namespace {

const int WINEBOOT_MS = 180000; // a new prefix takes 10 to 20 s on a busy machine
const int DESKTOP_MS = 30000;
const int KEEPER_END_MS = 10000;
const int SERVER_END_MS = 30000;

WineSession *the_session = nullptr;

// Registers the session as the test program's environment before main runs.
::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(the_session = new WineSession);

// The folder of the cross build's programs: ARCADE_WINDOWS_BUILD in the environment, or the one
// the test was built for.
std::string programs_folder()
{
    const char *chosen = std::getenv("ARCADE_WINDOWS_BUILD");
    return chosen && *chosen ? chosen : ARCADE_WINDOWS_BUILD;
}

// True when the Wine desktop process (explorer.exe) has its windows on the display.
bool desktop_shown(Display *dpy)
{
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < n && !found; i++) {
        XClassHint hint{};
        if (XGetClassHint(dpy, children[i], &hint)) {
            found = hint.res_name && std::string(hint.res_name) == "explorer.exe";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Lets an X request about a window that has just gone fail quietly: the programs' windows come
// and go while the test looks at them, and Xlib's own handler would end the test.
int ignore_x_error(Display *, XErrorEvent *)
{
    return 0;
}

// Waits for a child to end, up to the time limit; its wait status, or -1 when it still runs.
int wait_child(pid_t pid, int timeout_ms)
{
    int status = -1;
    bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms);
    return ended ? status : -1;
}

} // namespace

// The session registered above.
WineSession &wine_session()
{
    return *the_session;
}

// The launcher script with the prefix in the environment.
Launcher WineSession::launcher() const
{
    return Launcher{{"sh", ARCADE_RUN_UNDER_WINE}, {{"WINEPREFIX", prefix_}}};
}

// <programs>/<game>/<program>.exe
std::string WineSession::program_file(const std::string &game, const std::string &program) const
{
    return programs_ + "/" + game + "/" + program + ".exe";
}

// <programs>/above_4gb.exe
std::string WineSession::above_4gb_file() const
{
    return programs_ + "/above_4gb.exe";
}

// Runs the command's program through the launcher, and checks its status.
bool WineSession::run_to_end(const std::string &what, const std::vector<std::string> &command, int timeout_ms)
{
    Launcher l = launcher();
    l.command.insert(l.command.end(), command.begin(), command.end() - 1);
    GameProcess run(command.back(), x_->name(), l);
    if (!run.wait_exit(timeout_ms)) {
        ADD_FAILURE() << what << " did not end within " << timeout_ms << " ms";
        return false;
    }
    if (!run.exited_normally() || run.exit_code() != 0) {
        ADD_FAILURE() << what << " failed with status " << run.exit_code() << ": " << run.error_output();
        return false;
    }
    return true;
}

// Runs wineserver with the prefix in its environment and reaps it.
void WineSession::wineserver(const char *argument)
{
    pid_t pid = start_child(-1, [&] {
        setenv("WINEPREFIX", prefix_.c_str(), 1);
        execlp("wineserver", "wineserver", argument, static_cast<char *>(nullptr));
    });
    if (pid > 0 && wait_child(pid, SERVER_END_MS) < 0)
        end_child(pid, SIGKILL);
}

// Starts cmd.exe reading commands from a pipe the test holds: while it waits, the prefix's Wine
// server and desktop stay up, so that no program start pays for starting them again. It ends when
// the pipe is closed, and on a termination request when the test dies.
bool WineSession::start_keeper()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const Launcher l = launcher();
    const std::string display = x_->name();
    const pid_t parent = getpid();
    keeper_ = fork();
    if (keeper_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            raise(SIGTERM);
        int devnull = open("/dev/null", O_RDWR);
        dup2(fds[0], 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        close(fds[0]);
        close(fds[1]);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("WINEPREFIX", prefix_.c_str(), 1);
        execlp("sh", "sh", ARCADE_RUN_UNDER_WINE, "cmd.exe", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    if (keeper_ < 0) {
        close(fds[1]);
        return false;
    }
    keeper_input_ = fds[1];
    fcntl(keeper_input_, F_SETFD, FD_CLOEXEC);
    return true;
}

// Forks a child that waits for the end of the test program (its pipe's other end closes with it,
// or when TearDown closes it), then ends the prefix's Wine server and removes the folder, so that a
// test killed from outside leaves no prefix behind.
void WineSession::start_janitor()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[1]);
        for (int fd = 3; fd < 1024; fd++)
            if (fd != fds[0])
                close(fd);
        char c;
        while (read(fds[0], &c, 1) != 0) {
        }
        if (std::filesystem::exists(folder_)) {
            wineserver("-k");
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
        _exit(0);
    }
    close(fds[0]);
    if (pid > 0) {
        janitor_input_ = fds[1];
        fcntl(janitor_input_, F_SETFD, FD_CLOEXEC);
    } else {
        close(fds[1]);
    }
}

// The X server, then the prefix (wineboot to completion), then its desktop kept up.
void WineSession::SetUp()
{
    programs_ = programs_folder();
    if (!std::filesystem::exists(program_file("moonguard", "moonguard"))) {
        ADD_FAILURE() << "no Windows programs in " << programs_ << " (ARCADE_WINDOWS_BUILD)";
        return;
    }
    double t0 = now_s();
    XSetErrorHandler(ignore_x_error);
    x_ = std::make_unique<PrivateX>();
    char tmpl[] = "/tmp/arcade-wine-XXXXXX";
    if (!mkdtemp(tmpl)) {
        ADD_FAILURE() << "cannot make a temporary folder for the Wine prefix";
        return;
    }
    folder_ = tmpl;
    prefix_ = folder_ + "/prefix";
    double t1 = now_s();
    start_janitor();
    if (!run_to_end("wineboot -i (making the Wine prefix)", {"wineboot.exe", "-i"}, WINEBOOT_MS))
        return;
    double t2 = now_s();
    if (!start_keeper()) {
        ADD_FAILURE() << "cannot start the process that keeps the Wine session up";
        return;
    }
    if (!wait_until([&] { return desktop_shown(x_->display()); }, 2000)) {
        Launcher l = launcher();
        l.command.push_back("explorer.exe");
        desktop_ = std::make_unique<GameProcess>("/desktop", x_->name(), l);
        if (!wait_until([&] { return desktop_shown(x_->display()); }, DESKTOP_MS)) {
            ADD_FAILURE() << "the Wine desktop never came up";
            return;
        }
    }
    std::printf("[wine session] X server %.1f s, prefix (wineboot -i) %.1f s, desktop %.1f s\n", t1 - t0, t2 - t1,
                seconds_since(t2));
    ready_ = true;
}

// Ends the keeper, then everything left in the prefix, removes the prefix and stops the X server.
void WineSession::TearDown()
{
    double t0 = now_s();
    if (keeper_input_ >= 0) {
        close(keeper_input_);
        keeper_input_ = -1;
    }
    if (keeper_ > 0) {
        if (wait_child(keeper_, KEEPER_END_MS) < 0)
            end_child(keeper_, SIGKILL);
        keeper_ = -1;
    }
    if (!prefix_.empty())
        wineserver("-k");
    desktop_.reset();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    if (janitor_input_ >= 0) {
        close(janitor_input_);
        janitor_input_ = -1;
    }
    x_.reset();
    std::printf("[wine session] ended in %.1f s\n", seconds_since(t0));
}
