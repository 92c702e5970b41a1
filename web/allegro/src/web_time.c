/* The page's timer and sleeps. The page has no threads: the timer's callbacks run from the page's
 * clock whenever the program gives the page a turn (a sleep, a poll of the keyboard, a picture
 * shown), as many as are due, and a sleep hands the page the time it sleeps. */

#include <limits.h>

#include "web_internal.h"

/* Below this much time left, a precise sleep only takes turns instead of waiting for a timeout,
 * whose wake-up can come about a millisecond late. */
#define PRECISE_MARGIN_MS 1.5
/* A precise sleep puts the screen on the canvas only with this much time left (the conversion and
 * the canvas's own work take about a millisecond). */
#define PRESENT_SPARE_MS 4.0

/* The page's main thread can freeze (a busy machine, the browser's own work) while the program
 * waits for its turn; time beyond this between two runs of the timer is left out, as the time the
 * page is hidden is, so that the program does not catch up on it in a burst of ticks. */
#define LONGEST_COUNTED_GAP_MS 250.0

/* The clock reading the timer counts from (moved on by the gaps left out), the timer units handed
 * out since, and the clock at the timer's last run. */
static double timer_start_ms;
static long long timer_units_given;
static double timer_last_run_ms;

double _web_last_turn = 0;

/* The timer counts from now. */
static int web_timer_init(void)
{
   timer_start_ms = timer_last_run_ms = web_page_clock();
   timer_units_given = 0;
   return 0;
}

/* Nothing to stop: the timer only runs within the program's turns. */
static void web_timer_exit(void)
{
}

/* Sleeps `time` milliseconds; with a callback, calls it again and again meanwhile. */
static void web_timer_rest(unsigned int time, void (*callback)(void))
{
   double deadline = web_page_clock() + time;
   _web_enter();
   if (!callback) {
      _web_sleep_until(deadline, FALSE);
      return;
   }
   while (web_page_clock() < deadline) {
      callback();
      _web_take_turn();
   }
}

TIMER_DRIVER timer_web =
{
   TIMER_WEB,
   empty_string,
   empty_string,
   "Page clock",
   web_timer_init,
   web_timer_exit,
   NULL, NULL,                  /* install_int, remove_int: the library's own queue */
   NULL, NULL,                  /* install_param_int, remove_param_int */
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
 * what a freeze of the page took beyond LONGEST_COUNTED_GAP_MS. */
int _web_run_timers(void)
{
   long before[MAX_TIMERS];
   long long due, left;
   int i, calls = 0;
   double now;

   if (timer_driver != &timer_web)
      return 0;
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
   if (calls > 0) {
      web_page_count(WEB_COUNT_TICKS, calls);
      _web_input_seen();
   }
   return calls;
}

/* Sleeps on the page's side and notes the turn the page had. */
static void page_sleep(double ms, int wake_at_frame)
{
   web_page_sleep(ms, wake_at_frame, FALSE);
   _web_last_turn = web_page_clock();
}

/* The input first, so that a tick handed over with it sees it. */
void _web_pump(void)
{
   _web_deliver_input();
   _web_run_timers();
}

/* A turn of the page with no sleep. */
void _web_take_turn(void)
{
   _web_enter();
   _web_present_if_due();
   page_sleep(0, FALSE);
   _web_pump();
}

/* Sleeps in steps, putting a changed screen on the canvas at each animation frame; a precise
 * sleep does that only while it has time to spare, so that the work never makes it late. */
void _web_sleep_until(double deadline, int precise)
{
   for (;;) {
      double left = deadline - web_page_clock();
      if (!precise || left > PRESENT_SPARE_MS) {
         _web_present_if_due();
         left = deadline - web_page_clock();
      }
      if (left <= 0)
         break;
      if (precise && left <= PRECISE_MARGIN_MS)
         page_sleep(0, FALSE);
      else
         page_sleep(precise ? left - PRECISE_MARGIN_MS : left, _web_screen_dirty());
      _web_pump();
   }
   _web_pump();
}

/* A wait that elsewhere polls a clock: slept through here, ending on time. */
void web_wait_precisely(double ms)
{
   _web_enter();
   _web_sleep_until(web_page_clock() + ms, TRUE);
}
