// One start of a Windows program under Wine, from its launch to its end on Escape.
#include "wine_start.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "test_clock.h"

namespace {

const int WINDOW_START_MS = 30000;
const int ESCAPE_END_MS = 8000; // the end after Escape takes well under a second
const int REPRESS_MS = 100;
// Stirring the pointer: the wait after each motion, and the look at the window after a stir.
const int STIR_GAP_MS = 40;
const int STIR_LOOK_MS = 300;
const int STALL_MS = 10000; // that long in Allegro's first window is a stalled start
// The size and place at which Allegro makes its window, before the graphics mode sets its size:
// a program that stalls in its start-up under Wine keeps it so (it looks minimised).
const int CREATION_W = 106, CREATION_H = 2, CREATION_X = -97, CREATION_Y = -78;

// A top-level window of the display with its class name, place, size and state.
struct TopLevel {
    Window id;
    std::string class_name;
    XWindowAttributes attr;
};

// The top-level windows (the root's children) that carry a class name.
std::vector<TopLevel> top_levels(Display *dpy)
{
    std::vector<TopLevel> found;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
        return found;
    for (unsigned int i = 0; i < n; i++) {
        XClassHint hint{};
        XWindowAttributes attr;
        if (!XGetWindowAttributes(dpy, children[i], &attr) || !XGetClassHint(dpy, children[i], &hint))
            continue;
        found.push_back(TopLevel{children[i], hint.res_name ? hint.res_name : "", attr});
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children)
        XFree(children);
    return found;
}

// True when the pointer stands inside the window.
bool pointer_inside(Display *dpy, Window win)
{
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask;
    return XQueryPointer(dpy, win, &root, &child, &rx, &ry, &wx, &wy, &mask) && wx >= 0 && wy >= 0 &&
           wx < WINDOW_W && wy < WINDOW_H;
}

} // namespace

// Keeps the program's file and the class name Wine gives its windows.
WineStart::WineStart(WineSession &session, const std::string &game, const std::string &program, Memory memory)
    : session_(session), file_(session.program_file(game, program)), class_name_(program + ".exe"), memory_(memory)
{
}

// Stops a program the test left running.
WineStart::~WineStart()
{
    if (process_ && process_->stop() == StopOutcome::killed)
        ADD_FAILURE() << file_ << " was still running " << GameProcess::TERMINATION_MS
                      << " ms after a termination request, and was killed";
}

// Starts the program through Wine (and above_4gb.exe, for memory above 4 GB) and waits for a
// viewable 640x480 top-level window of its class.
void WineStart::launch()
{
    launched();
    const double launched_at = now_s();
    Launcher launcher = session_.launcher();
    if (memory_ == Memory::above_4gb)
        launcher.command.push_back(session_.above_4gb_file());
    process_ = std::make_unique<GameProcess>(file_, session_.x().name(), launcher);
    // A start that stalls keeps Allegro's first window for good; a slow one leaves it in a second or two.
    double creation_since = -1;
    bool shown = wait_until(
        [&] {
            bool creation = false;
            for (const TopLevel &t : top_levels(display())) {
                if (t.class_name != class_name_)
                    continue;
                if (t.attr.map_state == IsViewable && t.attr.width == WINDOW_W && t.attr.height == WINDOW_H) {
                    win_ = t.id;
                    return true;
                }
                creation = creation || (t.attr.width == CREATION_W && t.attr.height == CREATION_H &&
                                        t.attr.x == CREATION_X && t.attr.y == CREATION_Y);
            }
            if (!creation)
                creation_since = -1;
            else if (creation_since < 0)
                creation_since = now_s();
            else if (seconds_since(creation_since) * 1000 > STALL_MS)
                return true;
            return !process_->running();
        },
        WINDOW_START_MS);
    if (win_ == 0 && shown && !process_->running())
        FAIL() << file_ << " ended before its window appeared, with status " << process_->exit_code()
               << "; it wrote: " << process_->error_output();
    if (win_ == 0)
        stalled_ = stalled_in_start_up();
    std::string stall;
    if (stalled_)
        stall = ". The start STALLED: its window stayed as Allegro makes it before the graphics mode, 106x2 at "
                "(-97, -78), for " + std::to_string(STALL_MS / 1000) +
                " s, so it looks minimised (Allegro's window thread deaf to the input events it waits for: see "
                "windows/allegro/window-thread-deadlocks.patch)";
    ASSERT_NE(win_, 0u) << "no viewable 640x480 window of " << class_name_ << " appeared in "
                        << static_cast<int>(seconds_since(launched_at)) << " s; its top-level windows: "
                        << other_windows() << stall;
    window_seen();
    mark_window_shown();
}

// Sets WM_STATE to NormalState. With no window manager on the private display nothing else would,
// and Wine, waiting for a window manager to have taken the window, would spend two seconds in
// vain when it hides the window at the program's end.
void WineStart::mark_window_shown()
{
    Atom wm_state = XInternAtom(display(), "WM_STATE", False);
    long state[2] = {NormalState, 0};
    XChangeProperty(display(), win_, wm_state, wm_state, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(state), 2);
    XSync(display(), False);
}

// True when the program's window has the size and place Allegro gives it at its creation.
bool WineStart::stalled_in_start_up() const
{
    for (const TopLevel &t : top_levels(display()))
        if (t.class_name == class_name_ && t.attr.width == CREATION_W && t.attr.height == CREATION_H &&
            t.attr.x == CREATION_X && t.attr.y == CREATION_Y)
            return true;
    return false;
}

// Lists the program's top-level windows with their size, place and state.
std::string WineStart::other_windows() const
{
    std::ostringstream os;
    int n = 0;
    for (const TopLevel &t : top_levels(display()))
        if (t.class_name == class_name_) {
            os << (n++ ? "; " : "") << t.attr.width << "x" << t.attr.height << " at (" << t.attr.x << ", "
               << t.attr.y << ")" << (t.attr.map_state == IsViewable ? " viewable" : " not viewable");
        }
    if (n == 0) {
        os << "none";
        for (const TopLevel &t : top_levels(display()))
            if (t.attr.map_state == IsViewable && t.attr.width == WINDOW_W && t.attr.height == WINDOW_H)
                os << " (a 640x480 window of " << t.class_name << " is shown)";
    }
    return os.str();
}

// Grabs the window until the picture passes the test; a program that ends meanwhile (a crash) is
// a failure that gives its status and what it wrote, Wine's report of a fault among it.
WindowShot WineStart::wait_for(const PictureTest &ok, int timeout_ms)
{
    WindowShot shot;
    bool ended = false;
    wait_until(
        [&] {
            shot = grab(display(), win_);
            if (shot.w == WINDOW_W && shot.h == WINDOW_H && ok(shot))
                return true;
            ended = !process_->running();
            return ended;
        },
        timeout_ms);
    if (ended && !end_reported_)
        ADD_FAILURE() << file_ << " ended while its window was awaited, with status " << process_->exit_code()
                      << "; it wrote: " << process_->error_output();
    end_reported_ = end_reported_ || ended;
    return shot;
}

// Keys go to the window under the pointer (there is no window manager to give the focus), so the
// pointer is brought over the window first; the focus itself is left alone. The presses are sent
// again every REPRESS_MS, as a keyboard's repeat would, so that a program whose input was not yet
// ready for the first press takes a later one.
WindowShot WineStart::hold_keys_until(std::initializer_list<KeySym> keys, const PictureTest &ok, int timeout_ms)
{
    if (!pointer_inside(display(), win_))
        place_pointer(WINDOW_W / 2, WINDOW_H / 2);
    const double end = now_ms() + timeout_ms;
    WindowShot shot;
    bool shown = false;
    while (!shown) {
        for (KeySym k : keys)
            send_key(display(), k, true);
        const int left = static_cast<int>(end - now_ms());
        shot = wait_for(ok, std::max(0, std::min(REPRESS_MS, left)));
        shown = shot.w == WINDOW_W && ok(shot);
        if (left <= REPRESS_MS || !process_->running())
            break;
    }
    for (KeySym k : keys)
        send_key(display(), k, false);
    return shot;
}

// Moves the pointer off the window and onto the place in it.
void WineStart::place_pointer(int x, int y)
{
    ::place_pointer(display(), win_, x, y);
}

// A motion a pixel aside and back, each followed by a short wait, then a look at the window.
WindowShot WineStart::move_pointer_until(int x, int y, const PictureTest &ok, int timeout_ms)
{
    const double end = now_ms() + timeout_ms;
    place_pointer(x, y);
    WindowShot shot = wait_for(ok, STIR_LOOK_MS);
    while (!(shot.w == WINDOW_W && ok(shot)) && now_ms() < end && process_->running()) {
        for (int dx : {1, 0}) {
            move_pointer(display(), win_, x + dx, y);
            pause_ms(STIR_GAP_MS);
        }
        shot = wait_for(ok, STIR_LOOK_MS);
    }
    return shot;
}

// Escape is held, not tapped, so that a program busy in a pause still sees it when it looks.
void WineStart::end_with_escape()
{
    if (!pointer_inside(display(), win_))
        place_pointer(WINDOW_W / 2, WINDOW_H / 2);
    const double pressed = now_s();
    send_key(display(), XK_Escape, true);
    bool ended = process_->wait_exit(ESCAPE_END_MS);
    send_key(display(), XK_Escape, false);
    ended_after(now_s() - pressed);
    ASSERT_TRUE(ended) << "Escape did not end " << file_ << " within " << ESCAPE_END_MS << " ms";
    ASSERT_TRUE(process_->exited_normally()) << file_ << " did not end by itself after Escape";
    EXPECT_EQ(process_->exit_code(), 0) << file_ << " ended after Escape with another status; it wrote: "
                                        << process_->error_output();
}

// Saves the picture as a PPM file in the temporary folder.
std::string WineStart::keep_picture(const WindowShot &shot, const std::string &what) const
{
    const char *tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/wine-" + class_name_ + "-" + what + ".ppm";
    shot.save_ppm(path);
    return path;
}

// Asks the X server to expose the whole window, as uncovering it would: Wine then has the program
// paint it again.
void WineStart::expose()
{
    XClearArea(display(), win_, 0, 0, 0, 0, True);
    XSync(display(), False);
}
