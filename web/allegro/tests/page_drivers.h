/* The page's drivers as the web build's platform header declares them, for building the drivers
 * natively against the system's Allegro; force-included into each driver's source. The waits come
 * from web_turns.h. */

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

#ifdef __cplusplus
}
#endif

#endif
