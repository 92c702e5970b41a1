/* What the page's drivers share: the page's own calls (web_platform.js) and the turns the program
 * gives the page. */

#ifndef WEB_INTERNAL_H
#define WEB_INTERNAL_H

#include "allegro.h"
#include "allegro/internal/aintern.h"

/* The page's side (web_platform.js). */

/* Listens to the page's keyboard, mouse and visibility, and takes the canvas. */
void web_page_start(void);
/* Stops listening; the canvas keeps its last picture. */
void web_page_stop(void);
/* Milliseconds on the page's monotonic clock, without the time the page was hidden. */
double web_page_clock(void);
/* Sleeps about `ms` milliseconds (0: only a turn; below 0: no time set), or less when waking at the next animation frame
 * or at the next input was asked for; while the page is hidden it sleeps until it shows again.
 * The program's stack is saved and restored around it. */
void web_page_sleep(double ms, int wake_at_frame, int wake_at_input);
/* True once an animation frame has passed since the last picture was put on the canvas. */
int web_page_frame_due(void);
/* Puts w x h pixels of red, green, blue and alpha bytes on the canvas. */
void web_page_present(const unsigned char *rgba, int w, int h);
/* Takes the oldest input event into event[0..3] (its kind and values); 0 when there is none. */
int web_page_next_event(int *event);
/* Tells the page which key a KeyboardEvent.code names. */
void web_page_name_key(const char *code, int scancode);
/* Sets the page's title. */
void web_page_set_title(const char *title);
/* Adds to one of the page's counters of what the program did. */
void web_page_count(int counter, int n);

/* The kinds of input event. */
enum { WEB_KEY_DOWN = 1, WEB_KEY_UP, WEB_POINTER_IN, WEB_POINTER_OUT, WEB_BUTTON_DOWN, WEB_BUTTON_UP };
/* The page's counters. */
enum { WEB_COUNT_SHOWN = 0, WEB_COUNT_TICKS, WEB_COUNT_PRESENTS };

/* The drivers' side. */

/* Hands the program the input and the timer ticks that came since the last turn. */
void _web_pump(void);
/* Sleeps until the page's clock reaches `deadline`, giving the page its turns; to within a fraction
 * of a millisecond when `precise`, else about as an ordinary sleep overshoots. */
void _web_sleep_until(double deadline, int precise);
/* Gives the page one turn without sleeping. */
void _web_take_turn(void);
/* A finished picture was copied to the screen. */
void _web_screen_shown(void);
/* Puts the screen on the canvas when it changed and an animation frame has passed. */
void _web_present_if_due(void);
/* True when the screen changed since it was last put on the canvas. */
int _web_screen_dirty(void);
/* The input: hands over the events that came (web_input.c); a release waits until the press has
 * been seen by a keyboard poll or a timer tick. */
void _web_deliver_input(void);
/* The timer: runs the callbacks due by the page's clock (web_time.c); returns how many ran. */
int _web_run_timers(void);
/* A poll of the keyboard or a timer tick has been handed to the program: once the program comes
 * back (_web_enter, first in every call of the program into the drivers), a press handed over before
 * may be released. */
void _web_input_seen(void);
void _web_enter(void);
/* The time of the last turn given to the page, on the page's clock. */
extern double _web_last_turn;

#endif
