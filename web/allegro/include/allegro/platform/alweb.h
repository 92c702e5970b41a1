/* The web page's drivers: the system, the canvas, the keyboard and mouse from the page's events,
 * and the timer run from the page's clock. */

#ifndef ALWEB_H
#define ALWEB_H

#ifndef ALLEGRO_WEB
   #error bad include
#endif

#define SYSTEM_WEB              AL_ID('W','E','B',' ')
AL_VAR(SYSTEM_DRIVER, system_web);

#define TIMER_WEB               AL_ID('W','E','B','T')
AL_VAR(TIMER_DRIVER, timer_web);

#define KEYBOARD_WEB            AL_ID('W','E','B','K')
AL_VAR(KEYBOARD_DRIVER, keyboard_web);

#define MOUSE_WEB               AL_ID('W','E','B','M')
AL_VAR(MOUSE_DRIVER, mouse_web);

#define GFX_WEB                 AL_ID('W','E','B','G')
AL_VAR(GFX_DRIVER, gfx_web);

/* Sleeps until `ms` milliseconds from now have passed, to within a fraction of a millisecond,
 * giving the page its turn meanwhile (input, the canvas, the clock). For a wait that a program
 * elsewhere spends polling a clock. */
#ifdef __cplusplus
extern "C" {
#endif
AL_FUNC(void, web_wait_precisely, (double ms));
/* Sleeps until the page's next animation frame, where a changed screen goes on the canvas: the
 * pace of a loop that elsewhere shows pictures as fast as it can. */
AL_FUNC(void, web_wait_for_display, (void));
#ifdef __cplusplus
}
#endif

#endif
