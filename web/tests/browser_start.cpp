// One start of a program's page in a browser engine, from its opening to its end on Escape.
#include "browser_start.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "test_clock.h"

namespace {

const int ESCAPE_END_MS = 8000; // the end after Escape takes well under a second
const int REPRESS_MS = 100;     // a held key is pressed again so often, as a keyboard repeats
// Stirring the pointer: the wait after each motion, and the look at the canvas after a stir.
const int STIR_GAP_MS = 40;
const int STIR_LOOK_MS = 300;
// While a picture is awaited: how often the page's words are read for the program's end, and the
// pause before another shot when the canvas could not be read.
const int END_LOOK_MS = 250;
const int END_POLL_MS = 50;

} // namespace

// Keeps the program's name and the viewport.
BrowserStart::BrowserStart(BrowserBridge &bridge, const std::string &program, int viewport_w, int viewport_h,
                           InputMode input)
    : bridge_(bridge), program_(program), viewport_w_(viewport_w), viewport_h_(viewport_h), input_(input)
{
}

// Closes the page if it was opened.
BrowserStart::~BrowserStart()
{
    if (open_)
        bridge_.ask("close");
}

// Sends a command, adding a failure that names it when it is not carried out.
BridgeAnswer BrowserStart::ask(const std::string &command)
{
    BridgeAnswer a = bridge_.ask(command);
    if (!a.ok)
        ADD_FAILURE() << program_ << ".html: \"" << command.substr(0, 60) << "\" failed: " << a.text;
    return a;
}

// Opens the page in a fresh context, with WebAssembly removed or the .wasm requests aborted.
void BrowserStart::launch(PageFault fault, bool still_at_first_picture)
{
    launched();
    std::string flags = fault == PageFault::no_webassembly    ? "nowasm"
                        : fault == PageFault::wasm_aborted    ? "abortwasm"
                        : fault == PageFault::context_broken  ? "breakcontext"
                        : fault == PageFault::pictures_broken ? "breakpictures"
                        : still_at_first_picture              ? "stillatpicture"
                                                              : "";
    if (input_ != InputMode::keyboard)
        flags += std::string(flags.empty() ? "" : ",") + (input_ == InputMode::touch ? "touch" : "pad");
    std::ostringstream command;
    command << "open " << viewport_w_ << " " << viewport_h_ << " " << (flags.empty() ? "-" : flags) << " "
            << program_ << ".html";
    BridgeAnswer a = bridge_.ask(command.str());
    open_ = true;
    hidden_ = still_at_first_picture;
    ASSERT_TRUE(a.ok) << program_ << ".html did not load: " << a.text;
    window_seen();
}

// Opens index.html with the flags of a start, clicks the link and waits for the program's URL.
void BrowserStart::launch_from_the_list(const std::string &link, bool still_at_first_picture)
{
    launched();
    std::ostringstream command;
    command << "open " << viewport_w_ << " " << viewport_h_ << " " << (still_at_first_picture ? "stillatpicture" : "-")
            << " index.html";
    BridgeAnswer a = bridge_.ask(command.str());
    open_ = true;
    hidden_ = still_at_first_picture;
    ASSERT_TRUE(a.ok) << "the list (index.html) did not load: " << a.text;
    const std::string selector = link + "[href=\"" + program_ + ".html\"]";
    a = bridge_.ask("click " + selector);
    ASSERT_TRUE(a.ok) << "the list's link " << selector << " could not be clicked: " << a.text;
    a = bridge_.ask("url " + program_ + ".html");
    ASSERT_TRUE(a.ok) << "the list's link " << selector << " did not open " << program_ << ".html: " << a.text;
    window_seen();
}

// Reads the canvas as runs of pixels: each run a little-endian 32-bit length and a pixel's red,
// green, blue and alpha bytes.
WindowShot BrowserStart::shot()
{
    WindowShot s;
    BridgeAnswer a = bridge_.ask("shot");
    if (!a.ok)
        return s;
    char *rest = nullptr;
    const long w = std::strtol(a.text.c_str(), &rest, 10);
    const long h = std::strtol(rest, &rest, 10);
    const std::string bytes = decode_base64(std::string(rest + (*rest == ' ')));
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<size_t>(w) * h);
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const unsigned long length = byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | static_cast<unsigned long>(byte(i + 3)) << 24;
        if (length > static_cast<unsigned long>(w * h) - pixels.size())
            return s;
        pixels.insert(pixels.end(), length, Rgb{byte(i + 4), byte(i + 5), byte(i + 6)});
    }
    if (w <= 0 || h <= 0 || pixels.size() != static_cast<size_t>(w) * h)
        return s;
    s.w = static_cast<int>(w);
    s.h = static_cast<int>(h);
    s.pixels = std::move(pixels);
    return s;
}

// The page's visible text.
std::string BrowserStart::status()
{
    return bridge_.ask("status").text;
}

// The console's errors the bridge collected.
std::string BrowserStart::console_errors()
{
    return ask("errors").text;
}

// Evaluates in the page.
std::string BrowserStart::evaluate(const std::string &expression)
{
    BridgeAnswer a = ask("eval " + expression);
    return a.ok ? a.text : "";
}

// Reads the engine's counters of the page through the bridge (Chromium's Performance metrics).
bool BrowserStart::busy(double *clock_s, double *task_s)
{
    BridgeAnswer a = bridge_.ask("busy");
    return a.ok && std::sscanf(a.text.c_str(), "%lf %lf", clock_s, task_s) == 2;
}

// Hides or shows the tab.
void BrowserStart::set_hidden(bool hidden)
{
    ask(hidden ? "hide" : "show");
    hidden_ = hidden;
}

// Shows the page when this start hid it.
void BrowserStart::show_if_hidden()
{
    if (hidden_)
        set_hidden(false);
}

// Looks for "<program> ended (exit status N)" in the page's text.
bool BrowserStart::ended(int *status)
{
    const std::regex end(program_ + " ended \\(exit status (-?[0-9]+)\\)");
    std::smatch m;
    const std::string text = this->status();
    if (!std::regex_search(text, m, end))
        return false;
    *status = std::atoi(m[1].str().c_str());
    return true;
}

// Reads the canvas again and again (a shot takes some milliseconds of the page's own time) until
// the picture passes; a page that tells the program's end meanwhile, as looked at every
// END_LOOK_MS, is a failure that gives its words.
WindowShot BrowserStart::wait_for(const PictureTest &ok, int timeout_ms)
{
    const double end = now_ms() + timeout_ms;
    double looked = now_ms();
    WindowShot s;
    bool over = false;
    int status = 0;
    for (;;) {
        s = shot();
        if (s.w == WINDOW_W && s.h == WINDOW_H && ok(s))
            return s;
        if (s.w == 0 || now_ms() - looked >= END_LOOK_MS) {
            looked = now_ms();
            over = ended(&status);
        }
        if (over || now_ms() >= end)
            break;
        if (s.w == 0)
            pause_ms(END_POLL_MS);
    }
    if (over && !end_reported_)
        ADD_FAILURE() << program_ << " ended while its picture was awaited, with status " << status
                      << "; the page says: " << this->status() << "; console errors: " << console_errors();
    end_reported_ = end_reported_ || over;
    return s;
}

// Playwright's names of the keys the games use.
std::string BrowserStart::key_name(KeySym key)
{
    switch (key) {
    case XK_Return: return "Enter";
    case XK_Escape: return "Escape";
    case XK_space: return "Space";
    case XK_Left: return "ArrowLeft";
    case XK_Right: return "ArrowRight";
    case XK_Up: return "ArrowUp";
    case XK_Down: return "ArrowDown";
    case XK_KP_4: return "Numpad4";
    case XK_KP_6: return "Numpad6";
    default:
        if (key >= XK_a && key <= XK_z)
            return std::string(1, static_cast<char>('a' + (key - XK_a)));
        ADD_FAILURE() << "no key name for the key symbol " << key;
        return "Unidentified";
    }
}

// The KeyboardEvent.code of the keys the games use.
std::string BrowserStart::key_code(KeySym key)
{
    switch (key) {
    case XK_space: return "Space";
    case XK_KP_4: return "Numpad4";
    case XK_KP_6: return "Numpad6";
    default:
        if (key >= XK_a && key <= XK_z)
            return std::string("Key") + static_cast<char>('A' + (key - XK_a));
        return key_name(key);
    }
}

namespace {

// The pad's parts in the standard mapping: the button of each, and for a direction the left stick's
// axis and its sign.
struct PadPart {
    const char *name;
    int button, axis, sign;
};
const PadPart PAD_PARTS[] = {{"up", 12, 1, -1},  {"down", 13, 1, 1}, {"left", 14, 0, -1},
                             {"right", 15, 0, 1}, {"a", 0, -1, 0},    {"back", 8, -1, 0}};

} // namespace

// Keeps the controls, which press the keys from now on.
void BrowserStart::use_controls(const std::vector<ControlCheck> &controls)
{
    controls_ = controls;
}

// The stick's axis when it is asked for and free (or held by this key), else the part's button.
void BrowserStart::press_pad_part(KeySym key, const std::string &part, bool down)
{
    for (const PadPart &p : PAD_PARTS) {
        if (part != p.name)
            continue;
        if (input_ == InputMode::stick && p.axis >= 0 &&
            (stick_holder_[p.axis] == key || (down && stick_holder_[p.axis] == 0))) {
            stick_holder_[p.axis] = down ? key : 0;
            ask("pad axis " + std::to_string(p.axis) + " " + std::to_string(down ? p.sign : 0));
        } else {
            ask("pad button " + std::to_string(p.button) + (down ? " 1" : " 0"));
        }
        return;
    }
    ADD_FAILURE() << "the pad has no part \"" << part << "\"";
}

// A key on the keyboard, a finger on its control, or its button on the pad; by its control's
// label and pad part when the controls are in use.
void BrowserStart::press(KeySym key, bool down)
{
    const char *dir = down ? " down " : " up ";
    if (input_ != InputMode::keyboard)
        for (const ControlCheck &c : controls_)
            if (c.key == key) {
                if (input_ == InputMode::touch)
                    ask("control-label" + std::string(dir) + c.label);
                else
                    press_pad_part(key, c.pad, down);
                return;
            }
    switch (input_) {
    case InputMode::keyboard: ask("key" + std::string(dir) + key_name(key)); break;
    case InputMode::touch: ask("control" + std::string(dir) + key_code(key)); break;
    case InputMode::pad:
    case InputMode::stick: ask("pad-key" + std::string(dir) + key_code(key)); break;
    }
}

// Reads the page's body once for how a touch on the canvas counts.
bool BrowserStart::touch_points()
{
    if (touch_points_ < 0)
        touch_points_ = evaluate("document.body.dataset.canvasTouch") == "\"point\"" ? 1 : 0;
    return touch_points_ == 1;
}

// Lifts the canvas's finger.
void BrowserStart::lift_canvas_finger()
{
    if (canvas_finger_)
        ask("finger up");
    canvas_finger_ = false;
}

// The keys go to the page (the page takes them without a click). On the keyboard they are pressed
// again every REPRESS_MS, as a keyboard repeats; a finger or a pad's button stays down. Until the
// picture passes or time runs out.
WindowShot BrowserStart::hold_keys_until(std::initializer_list<KeySym> keys, const PictureTest &ok, int timeout_ms)
{
    const double end = now_ms() + timeout_ms;
    WindowShot s;
    int status;
    show_if_hidden();
    if (input_ != InputMode::keyboard) {
        for (KeySym k : keys)
            press(k, true);
        s = wait_for(ok, timeout_ms);
        for (KeySym k : keys)
            press(k, false);
        return s;
    }
    for (;;) {
        for (KeySym k : keys)
            ask("key down " + key_name(k));
        const int left = static_cast<int>(end - now_ms());
        s = wait_for(ok, std::max(0, std::min(REPRESS_MS, left)));
        if ((s.w == WINDOW_W && ok(s)) || left <= REPRESS_MS || ended(&status))
            break;
    }
    for (KeySym k : keys)
        ask("key up " + key_name(k));
    return s;
}

// While the page is hidden its program sleeps and its clock stands; the keys pressed meanwhile
// wait in the page's queue and reach the program together when the page shows again.
WindowShot BrowserStart::hold_keys_from_a_standstill_until(std::initializer_list<KeySym> keys, const PictureTest &ok,
                                                           int timeout_ms)
{
    if (!hidden_)
        set_hidden(true);
    for (KeySym k : keys)
        press(k, true);
    set_hidden(false);
    if (input_ == InputMode::keyboard)
        return hold_keys_until(keys, ok, timeout_ms);
    const WindowShot s = wait_for(ok, timeout_ms);
    for (KeySym k : keys)
        press(k, false);
    return s;
}

// Moves the pointer off the canvas, then onto the game's pixel (x, y); on a phone's page where a
// touch moves the pointer, a finger is lifted and put down there instead (elsewhere a finger would
// do more, as the arena's fires).
void BrowserStart::place_pointer(int x, int y)
{
    show_if_hidden();
    if (input_ == InputMode::touch && touch_points()) {
        lift_canvas_finger();
        ask("finger down " + std::to_string(x) + " " + std::to_string(y));
        canvas_finger_ = true;
        return;
    }
    ask("pointer-out");
    ask("pointer " + std::to_string(x) + " " + std::to_string(y));
}

// Reads the canvas's box in the page.
double BrowserStart::canvas_scale()
{
    return std::atof(evaluate("(c => c.getBoundingClientRect().width / c.width)(document.getElementById('screen'))").c_str());
}

// A motion a pixel aside and back, each followed by a short wait, then a look at the canvas.
WindowShot BrowserStart::move_pointer_until(int x, int y, const PictureTest &ok, int timeout_ms)
{
    const double end = now_ms() + timeout_ms;
    place_pointer(x, y);
    WindowShot s = wait_for(ok, STIR_LOOK_MS);
    int status;
    while (!(s.w == WINDOW_W && ok(s)) && now_ms() < end && !ended(&status)) {
        for (int dx : {1, 0}) {
            ask((canvas_finger_ ? "finger move " : "pointer ") + std::to_string(x + dx) + " " + std::to_string(y));
            pause_ms(STIR_GAP_MS);
        }
        s = wait_for(ok, STIR_LOOK_MS);
    }
    return s;
}

// The canvas keeps what was put on it: there is nothing to paint again.
void BrowserStart::expose()
{
}

// Escape (the Quit control, the pad's Back) is held, not tapped, until the page tells the end, so
// that a program busy in a pause still sees it when it looks.
void BrowserStart::end_with_escape()
{
    show_if_hidden();
    lift_canvas_finger();
    const double pressed = now_s();
    press(XK_Escape, true);
    int status = 0;
    const bool over = wait_until([&] { return ended(&status); }, ESCAPE_END_MS);
    press(XK_Escape, false);
    ended_after(now_s() - pressed);
    const char *quit = input_ == InputMode::touch ? "The Quit control" : input_ != InputMode::keyboard ? "The pad's Back" : "Escape";
    ASSERT_TRUE(over) << quit << " did not end " << program_ << " within " << ESCAPE_END_MS
                      << " ms: the page never said \"" << program_ << " ended (exit status N)\"; it says: "
                      << this->status();
    EXPECT_EQ(status, 0) << program_ << " ended after " << quit << " with another status; the page says: " << this->status();
}

// Saves the picture as a PPM file in the temporary folder, and tells what the page said then.
std::string BrowserStart::keep_picture(const WindowShot &shot, const std::string &what) const
{
    const char *tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/web-" + program_ + "-" + what + ".ppm";
    shot.save_ppm(path);
    return path + "; the page says: " + bridge_.ask("status").text;
}
