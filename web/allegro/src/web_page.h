/* The page's side of the drivers (web_platform.js): the calls the drivers make into the page. Only
 * the page's turns (web_turns.c) sleep; the drivers call the rest. */

#ifndef WEB_PAGE_H
#define WEB_PAGE_H

#include "web_page_names.h"

/* Listens to the page's keyboard, mouse and visibility, and takes the canvas. */
void web_page_start(void);
/* Stops listening; the canvas keeps its last picture. */
void web_page_stop(void);
/* Milliseconds on the page's monotonic clock, without the time the page was hidden. */
double web_page_clock(void);
/* Sleeps about `ms` milliseconds (0: only a turn; below 0: no time set), or less when waking at the
 * next animation frame or at the next input was asked for; while the page is hidden it sleeps
 * until it shows again. The program's stack is saved and restored around it. */
void web_page_sleep(double ms, int wake_at_frame, int wake_at_input);
/* True once an animation frame has passed since the last picture was put on the canvas. */
int web_page_frame_due(void);
/* Puts the rows top to top + rows - 1 of a picture of w x h pixels of red, green, blue and alpha
 * bytes on the canvas. */
void web_page_present(const unsigned char *rgba, int w, int h, int top, int rows);
/* Takes the oldest input event into event[0..3] (its kind and values); 0 when there is none. */
int web_page_next_event(int *event);
/* Tells the page which key a KeyboardEvent.code names. */
void web_page_name_key(const char *code, int scancode);
/* Sets the page's title. */
void web_page_set_title(const char *title);
/* Adds to one of the page's counters of what the program did (WEB_COUNT_...). */
void web_page_count(int counter, int n);

#endif
