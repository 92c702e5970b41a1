/* The page's drivers and waits as the web build's platform header declares them, for building the
 * drivers natively against the system's Allegro; force-included into each driver's source. */

#ifndef PAGE_DRIVERS_H
#define PAGE_DRIVERS_H

#include "allegro.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TIMER_WEB               AL_ID('W','E','B','T')
extern TIMER_DRIVER timer_web;

#define KEYBOARD_WEB            AL_ID('W','E','B','K')
extern KEYBOARD_DRIVER keyboard_web;

#define MOUSE_WEB               AL_ID('W','E','B','M')
extern MOUSE_DRIVER mouse_web;

#define GFX_WEB                 AL_ID('W','E','B','G')
extern GFX_DRIVER gfx_web;

/* Sleeps until `ms` milliseconds from now have passed, to within a fraction of a millisecond. */
void web_wait_precisely(double ms);
/* Sleeps until the page's next animation frame. */
void web_wait_for_display(void);

#ifdef __cplusplus
}
#endif

#endif
