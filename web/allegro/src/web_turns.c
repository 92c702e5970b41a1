/* The page's turns. The page has one thread, which the program holds while it runs: the page gets
 * its turn (its input events, its animation frames, the canvas) only when the program sleeps, and
 * the program sleeps only here. A turn happens:
 *
 * - in a poll of the keyboard that waits: no picture was shown since the last poll, no input was
 *   handed over since then and no tick has run that the program has not polled for. It sleeps until
 *   input comes, the timer's next tick is due or (with a changed screen) the next animation frame,
 *   POLL_WAIT_MOST_MS at most;
 * - in a rest, which sleeps until its time is up (SHORTEST_REST_MS at least, unless the next tick
 *   is sooner), putting a changed screen on the canvas at the animation frames; rest_callback calls
 *   its callback between sleeps that end at input, a frame or the time;
 * - in a precise wait, which sleeps until a margin before its end and then watches the clock; the
 *   margin is learnt from how late the page's timed wake-ups came. It puts the screen on the canvas
 *   only while the time that takes (learnt from the last pictures put there: a browser may take
 *   several milliseconds) leaves PRESENT_SPARE_MS, or, once PRESENT_OVERDUE_MS have passed without,
 *   it fits;
 * - in a wait for the display, until the next animation frame;
 * - after a picture shown, when the program has given the page no turn for LONGEST_WITHOUT_TURN_MS.
 *
 * After each turn the pump hands the program the input that came, then the ticks that are due. A
 * release may follow its press only once the program has seen the press: it has come back after a
 * poll or a tick that followed it (or HELD_RELEASE_MOST_MS have passed), and, while the program
 * shows pictures without waiting, after a picture shown since.
 *
 * A tap of Enter on moon guard's title, which polls and tests key[KEY_ENTER] in a loop: the poll
 * finds no picture and no tick since the last, so it sleeps waiting for input. The press and the
 * release come in one task of the page; the sleep wakes, the pump hands over the press and holds
 * the release back, since the program has not come back from a poll since. The poll returns, the
 * loop sees Enter held. Had it not, its next poll would enter (the program came back after a poll:
 * the press is seen) and the pump would hand over the release. Play's first poll, right after,
 * runs on without sleeping, since input was handed over since the last: its first picture follows
 * the press at once. */

#include "web_turns.h"

/* A loop that shows pictures gives the page a turn at least this often. */
#define LONGEST_WITHOUT_TURN_MS 50.0
/* A poll that waits sleeps at most this long, then lets the program look again. Input, a tick and
 * the page shown again wake it sooner, and each wake costs the page a turn of the program. */
#define POLL_WAIT_MOST_MS 250.0
/* A shorter rest sleeps this long, or until the next tick when that is sooner. */
#define SHORTEST_REST_MS 4.0
/* Sleeps are taken in steps of at most this long. */
#define LONGEST_SLEEP_MS 100.0
/* A release waits for the program to see its press at most this long. */
#define HELD_RELEASE_MOST_MS 100.0
/* A precise wait puts the screen on the canvas only with this much time left after it; what that
 * takes is the longest of the last PRESENTS_KEPT. A screen kept off the canvas this long goes there
 * all the same. */
#define PRESENT_SPARE_MS 4.0
#define PRESENTS_KEPT 8
#define PRESENT_OVERDUE_MS 50.0
/* The margin of a precise wait: from the LATE_RANK-th latest of the last LATENESSES_KEPT timed
 * wake-ups, plus MARGIN_EXTRA_MS, within MARGIN_LEAST_MS and MARGIN_MOST_MS; MARGIN_FIRST_MS until
 * that many are known. */
#define LATENESSES_KEPT 32
#define LATE_RANK 4
#define MARGIN_EXTRA_MS 0.25
#define MARGIN_LEAST_MS 0.5
#define MARGIN_MOST_MS 10.0
#define MARGIN_FIRST_MS 1.5
/* The most ticks the program may catch up on by polling without a sleep. */
#define TICKS_TO_POLL_MOST 1000

struct web_parts web_parts;

/* The clock at the end of the last turn. */
static double last_turn;
/* The program's returns after a poll or a tick, and after a picture; the handings-over that a
 * return counts for are pending until the program comes back. */
static uint64_t returns, picture_returns;
static int poll_or_tick_pending, picture_pending;
/* The program shows pictures without waiting (no waiting poll or rest since a picture). */
static int showing_pictures;
/* The polling rule: ticks run that the program has not polled for, and a picture or input handed
 * over since a poll. */
static unsigned int ticks_to_poll;
static int picture_since_poll, input_since_poll;
/* How late the last timed wake-ups came, in milliseconds, and how many came. */
static double lateness[LATENESSES_KEPT];
static unsigned int latenesses;
/* How long the last pictures took to put on the canvas, in milliseconds, and how many were put. */
static double present_took[PRESENTS_KEPT];
static unsigned int presents;
/* The clock when a picture was last put on the canvas. */
static double last_present;

/* Forgets what the turns learnt. */
void _web_turns_reset(void)
{
   last_turn = web_page_clock();
   returns = picture_returns = 0;
   poll_or_tick_pending = picture_pending = FALSE;
   showing_pictures = FALSE;
   ticks_to_poll = 0;
   picture_since_poll = input_since_poll = FALSE;
   latenesses = presents = 0;
   last_present = last_turn;
}

/* Keeps how late a timed wake-up came. */
static void note_lateness(double late)
{
   lateness[latenesses % LATENESSES_KEPT] = MAX(late, 0.0);
   if (++latenesses >= 2 * LATENESSES_KEPT)
      latenesses -= LATENESSES_KEPT;
}

/* How long before its end a precise wait stops sleeping and watches the clock. */
static double precise_margin(void)
{
   double sorted[LATENESSES_KEPT];
   int i, j;
   if (latenesses < LATENESSES_KEPT)
      return MARGIN_FIRST_MS;
   for (i = 0; i < LATENESSES_KEPT; i++) {
      double v = lateness[i];
      for (j = i; j > 0 && sorted[j - 1] < v; j--)
         sorted[j] = sorted[j - 1];
      sorted[j] = v;
   }
   return MID(MARGIN_LEAST_MS, sorted[LATE_RANK - 1] + MARGIN_EXTRA_MS, MARGIN_MOST_MS);
}

/* Sleeps on the page's side and notes the turn; learns from a sleep that only the time ends. */
static void page_sleep(double ms, int wake_at_frame, int wake_at_input)
{
   double asked = web_page_clock();
   web_page_sleep(ms, wake_at_frame, wake_at_input);
   last_turn = web_page_clock();
   if (ms > 0 && !wake_at_frame && !wake_at_input)
      note_lateness(last_turn - (asked + ms));
}

/* Puts a changed screen on the canvas when a frame has passed, and keeps how long that took. */
static void show_screen(void)
{
   double from = web_page_clock();
   if (web_parts.show_screen && web_parts.show_screen()) {
      last_present = web_page_clock();
      present_took[presents++ % PRESENTS_KEPT] = last_present - from;
   }
}

/* The longest time the last pictures took to put on the canvas. */
static double present_cost(void)
{
   double most = 0;
   unsigned int i;
   for (i = 0; i < MIN(presents, (unsigned int)PRESENTS_KEPT); i++)
      most = MAX(most, present_took[i]);
   return most;
}

/* True when the screen changed since it was last on the canvas. */
static int screen_changed(void)
{
   return web_parts.screen_changed && web_parts.screen_changed();
}

/* The clock when the timer's next tick is due, or below 0. */
static double next_tick(void)
{
   return web_parts.next_tick ? web_parts.next_tick() : -1;
}

/* The program came back: what it was handed before is seen. */
void _web_enter(void)
{
   if (poll_or_tick_pending) {
      returns++;
      poll_or_tick_pending = FALSE;
   }
   if (picture_pending) {
      picture_returns++;
      picture_pending = FALSE;
   }
}

/* The input first, so that a tick handed over with it sees it. */
void _web_pump(void)
{
   int calls;
   if (web_parts.take_input && web_parts.take_input() > 0)
      input_since_poll = TRUE;
   calls = web_parts.run_timer ? web_parts.run_timer() : 0;
   if (calls > 0) {
      poll_or_tick_pending = TRUE;
      ticks_to_poll = MIN(ticks_to_poll + (unsigned int)calls, TICKS_TO_POLL_MOST);
   }
}

/* Gives the page a turn with no sleep, for a program already entered. */
static void give_turn(void)
{
   show_screen();
   page_sleep(0, FALSE, FALSE);
   _web_pump();
}

/* The program yields: the page gets a turn with no sleep. */
void _web_yield(void)
{
   _web_enter();
   give_turn();
}

/* Counts the picture; a loop that has given the page no turn for a while gets one. */
void _web_picture_shown(void)
{
   _web_enter();
   web_page_count(WEB_COUNT_SHOWN, 1);
   showing_pictures = TRUE;
   picture_since_poll = TRUE;
   ticks_to_poll = 0;
   picture_pending = TRUE;
   if (web_page_clock() - last_turn >= LONGEST_WITHOUT_TURN_MS)
      give_turn();
}

/* Sleeps until input, the next tick or (with a changed screen) the next frame, or a while. */
static void wait_for_input(void)
{
   double wait = POLL_WAIT_MOST_MS, next = next_tick();
   showing_pictures = FALSE;
   show_screen();
   if (next >= 0)
      wait = MIN(wait, next - web_page_clock());
   page_sleep(MAX(wait, 0.0), screen_changed(), TRUE);
}

/* A poll that follows a picture, input handed over or a tick not yet polled for runs on; any other
 * waits. */
void _web_poll(void)
{
   _web_enter();
   if (picture_since_poll)
      picture_since_poll = FALSE;
   else if (input_since_poll)
      input_since_poll = FALSE;
   else if (ticks_to_poll > 0)
      ticks_to_poll--;
   else
      wait_for_input();
   if (web_page_clock() - last_turn >= LONGEST_WITHOUT_TURN_MS)
      give_turn();
   else
      _web_pump();
   poll_or_tick_pending = TRUE;
}

/* True when a precise wait with `left` milliseconds to go may put the screen on the canvas: what
 * that takes leaves PRESENT_SPARE_MS, or it fits and the screen is overdue, or it is overdue twice. */
static int present_fits(double left)
{
   double cost = present_cost(), kept_off = web_page_clock() - last_present;
   return left - cost > PRESENT_SPARE_MS || (kept_off >= PRESENT_OVERDUE_MS && left > cost) ||
          kept_off >= 2 * PRESENT_OVERDUE_MS;
}

/* Sleeps in steps, putting a changed screen on the canvas at each animation frame; a precise
 * sleep does that only while it has time to spare, and watches the clock for its last margin. */
void _web_sleep_until(double deadline, int precise)
{
   for (;;) {
      double left = deadline - web_page_clock(), margin = precise ? precise_margin() : 0;
      if (!precise || present_fits(left)) {
         show_screen();
         left = deadline - web_page_clock();
      }
      if (left <= 0)
         break;
      if (left <= margin) {
         while (web_page_clock() < deadline) {
         }
         break;
      }
      page_sleep(MIN(left - margin, LONGEST_SLEEP_MS), !precise && screen_changed(), FALSE);
      _web_pump();
   }
   _web_pump();
}

/* A rest: a sleep of at least `ms` (a short one until the next tick, SHORTEST_REST_MS at most),
 * or the callback called between sleeps that end at input, a frame or the time. */
void _web_rest(unsigned int ms, void (*callback)(void))
{
   double now, deadline;
   _web_enter();
   showing_pictures = FALSE;
   now = web_page_clock();
   deadline = now + ms;
   if (!callback) {
      if (ms < SHORTEST_REST_MS) {
         double next = next_tick();
         deadline = now + SHORTEST_REST_MS;
         if (next >= now && next < deadline)
            deadline = MAX(next, now + ms);
      }
      _web_sleep_until(deadline, FALSE);
      return;
   }
   for (;;) {
      double left;
      callback();
      left = deadline - web_page_clock();
      if (left <= 0)
         break;
      show_screen();
      page_sleep(MIN(left, LONGEST_SLEEP_MS), screen_changed(), TRUE);
      _web_pump();
   }
}

/* Notes what the program has come back from so far. */
void _web_mark(struct web_mark *mark)
{
   mark->returns = returns;
   mark->picture_returns = picture_returns + (picture_pending ? 1 : 0);
   mark->time = web_page_clock();
}

/* Seen: the program came back after a poll or a tick since (or the wait is over), and, while it
 * shows pictures without waiting, after a picture since. */
int _web_seen_since(const struct web_mark *mark)
{
   if (showing_pictures && picture_returns <= mark->picture_returns)
      return FALSE;
   return returns > mark->returns || web_page_clock() - mark->time >= HELD_RELEASE_MOST_MS;
}

/* A wait that elsewhere polls a clock: slept through here, ending on time. */
void web_wait_precisely(double ms)
{
   _web_enter();
   _web_sleep_until(web_page_clock() + ms, TRUE);
}

/* Waits for the next animation frame, where a changed screen goes on the canvas. */
void web_wait_for_display(void)
{
   _web_enter();
   page_sleep(-1, TRUE, FALSE);
   show_screen();
   _web_pump();
}
