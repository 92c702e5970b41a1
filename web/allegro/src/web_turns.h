/* The page's turns: the one place that decides when the program gives the page a turn and how
 * long it sleeps there. The screen, input and timer drivers lend it their parts while installed
 * and call it at each entry from the program; they never call each other. */

#ifndef WEB_TURNS_H
#define WEB_TURNS_H

#include <stdint.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web_page.h"

/* What the drivers lend the turns; a part left NULL is not there. */
struct web_parts {
   /* The input: hands the program the events that came, as far as it may now; returns how many. */
   int (*take_input)(void);
   /* The timer: runs the callbacks due by the page's clock; returns how many ran. */
   int (*run_timer)(void);
   /* The timer: when its next callback is due, on the page's clock; below 0 when none is. */
   double (*next_tick)(void);
   /* The screen: puts a changed screen on the canvas once an animation frame has passed; true
    * when it put a picture there. */
   int (*show_screen)(void);
   /* The screen: true when it changed since it was last put on the canvas. */
   int (*screen_changed)(void);
};
extern struct web_parts web_parts;

/* What the program had been handed and had come back from when an input event was handed over. */
struct web_mark {
   uint64_t returns;          /* returns after a poll or a tick */
   uint64_t picture_returns;  /* returns after a picture shown */
   double time;               /* the page's clock */
};

/* The program calls into the drivers: first in every such call. */
void _web_enter(void);
/* Hands the program the input, then the timer's ticks, that came since the last turn. */
void _web_pump(void);
/* The program yields (rest(0)): gives the page one turn without sleeping. */
void _web_yield(void);
/* The program copied a finished picture to the screen. */
void _web_picture_shown(void);
/* The program polls the keyboard. */
void _web_poll(void);
/* Sleeps until the page's clock reaches `deadline`; to within a fraction of a millisecond when
 * `precise`, else as an ordinary sleep overshoots. */
void _web_sleep_until(double deadline, int precise);
/* The program rests `ms` milliseconds, calling `callback` meanwhile when there is one. */
void _web_rest(unsigned int ms, void (*callback)(void));
/* Notes in `mark` what the program has seen so far. */
void _web_mark(struct web_mark *mark);
/* True when the program has seen an event handed over at `mark`, so that the next event of the
 * same key or button may follow it. */
int _web_seen_since(const struct web_mark *mark);
/* Forgets what the turns learnt, as at the start of a program. */
void _web_turns_reset(void);

/* The waits the turns offer the program, which alweb.h declares for it. */
/* Sleeps until `ms` milliseconds from now have passed, to within a fraction of a millisecond. */
void web_wait_precisely(double ms);
/* Sleeps until the page's next animation frame, where a changed screen goes on the canvas. */
void web_wait_for_display(void);

#endif
