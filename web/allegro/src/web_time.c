/* The page's timer. The page has no threads: the timer's callbacks run from the page's clock
 * whenever the program gives the page a turn (web_turns.c), as many as are due. */

#include <limits.h>

#include "web_turns.h"

/* The page's main thread can freeze (a busy machine, the browser's own work) while the program
 * waits for its turn; time beyond this between two runs of the timer is left out, as the time the
 * page is hidden is, so that the program does not catch up on it in a burst of ticks. */
#define LONGEST_COUNTED_GAP_MS 250.0

/* The clock reading the timer counts from (moved on by the gaps left out), the timer units handed
 * out since, and the clock at the timer's last run. */
static double timer_start_ms;
static long long timer_units_given;
static double timer_last_run_ms;

static int run_timer(void);
static double next_tick(void);

/* The timer counts from now, and lends the page's turns its ticks. */
static int web_timer_init(void)
{
   timer_start_ms = timer_last_run_ms = web_page_clock();
   timer_units_given = 0;
   web_parts.run_timer = run_timer;
   web_parts.next_tick = next_tick;
   return 0;
}

/* Takes the ticks back from the page's turns. */
static void web_timer_exit(void)
{
   web_parts.run_timer = NULL;
   web_parts.next_tick = NULL;
}

/* Queues a callback in the library's own queue once the callbacks already queued have had the
 * time up to now, so that the new one counts from now. */
static int web_install_int(void (*proc)(void), long speed)
{
   int result;
   _web_pump();
   timer_web.install_int = NULL;
   result = install_int_ex(proc, speed);
   timer_web.install_int = web_install_int;
   return result;
}

/* The same for a callback with a parameter. */
static int web_install_param_int(void (*proc)(void *param), void *param, long speed)
{
   int result;
   _web_pump();
   timer_web.install_param_int = NULL;
   result = install_param_int_ex(proc, param, speed);
   timer_web.install_param_int = web_install_param_int;
   return result;
}

/* Rests on the page. */
static void web_timer_rest(unsigned int time, void (*callback)(void))
{
   _web_rest(time, callback);
}

TIMER_DRIVER timer_web =
{
   TIMER_WEB,
   empty_string,
   empty_string,
   "Page clock",
   web_timer_init,
   web_timer_exit,
   web_install_int, NULL,       /* install_int (into the library's own queue), remove_int */
   web_install_param_int, NULL, /* install_param_int, remove_param_int */
   NULL, NULL,                  /* can_simulate_retrace, simulate_retrace */
   web_timer_rest
};

/* The number of calls of the queued callbacks that a tick of `units` makes, from their counters
 * before and after it. */
static int calls_made(const long *before, long units)
{
   int i, calls = 0;
   for (i = 0; i < MAX_TIMERS; i++) {
      if ((_timer_queue[i].proc || _timer_queue[i].param_proc) && _timer_queue[i].speed > 0)
         calls += (int)((_timer_queue[i].counter - (before[i] - units)) / _timer_queue[i].speed);
   }
   return calls;
}

/* Hands the timer the units of time that passed by the page's clock since it last ran, leaving out
 * what a freeze of the page took beyond LONGEST_COUNTED_GAP_MS; returns the callbacks run. */
static int run_timer(void)
{
   long before[MAX_TIMERS];
   long long due, left;
   int i, calls = 0;
   double now;

   now = web_page_clock();
   if (now - timer_last_run_ms > LONGEST_COUNTED_GAP_MS)
      timer_start_ms += now - timer_last_run_ms - LONGEST_COUNTED_GAP_MS;
   timer_last_run_ms = now;
   due = (long long)((now - timer_start_ms) * (TIMERS_PER_SECOND / 1000.0));
   left = due - timer_units_given;
   while (left > 0) {
      long units = (long)(left < INT_MAX / 2 ? left : INT_MAX / 2);
      for (i = 0; i < MAX_TIMERS; i++)
         before[i] = _timer_queue[i].counter;
      _handle_timer_tick((int)units);
      calls += calls_made(before, units);
      timer_units_given += units;
      left -= units;
   }
   if (calls > 0)
      web_page_count(WEB_COUNT_TICKS, calls);
   return calls;
}

/* When the next callback is due: its counter's units after those handed out so far, and half a
 * unit more so that the clock then surely counts them; below 0 when no callback is queued. */
static double next_tick(void)
{
   long fewest = LONG_MAX;
   int i;
   for (i = 0; i < MAX_TIMERS; i++)
      if ((_timer_queue[i].proc || _timer_queue[i].param_proc) && _timer_queue[i].speed > 0)
         fewest = MIN(fewest, MAX(_timer_queue[i].counter, 0L));
   if (fewest == LONG_MAX)
      return -1;
   return timer_start_ms + (timer_units_given + fewest + 0.5) * (1000.0 / TIMERS_PER_SECOND);
}

