/* The page's system driver and the lists of the page's drivers. */

#include <stdio.h>
#include <string.h>

#include "web_turns.h"

/* Starts listening to the page. */
static int web_sys_init(void)
{
   os_type = OSTYPE_UNKNOWN;
   web_page_start();
   _web_turns_reset();
   return 0;
}

/* Stops listening to the page. */
static void web_sys_exit(void)
{
   web_page_stop();
}

/* The program has no file of its own on the page. */
static void web_sys_get_executable_name(char *output, int size)
{
   ustrzcpy(output, size, "./program");
}

/* The window's title is the page's. */
static void web_sys_set_window_title(AL_CONST char *name)
{
   web_page_set_title(name);
}

/* A page has no close button of its own: the callback is kept and never called. */
static int web_sys_set_close_button_callback(void (*proc)(void))
{
   (void)proc;
   return 0;
}

/* A message goes where the page shows the program's errors. */
static void web_sys_message(AL_CONST char *msg)
{
   fprintf(stderr, "%s\n", msg);
}

/* The canvas takes 32-bit pixels. */
static int web_sys_desktop_color_depth(void)
{
   return 32;
}

/* Gives the page a turn. */
static void web_sys_yield_timeslice(void)
{
   _web_yield();
}

SYSTEM_DRIVER system_web =
{
   SYSTEM_WEB,
   empty_string,
   empty_string,
   "Web page",
   web_sys_init,
   web_sys_exit,
   web_sys_get_executable_name,
   NULL,                        /* find_resource */
   web_sys_set_window_title,
   web_sys_set_close_button_callback,
   web_sys_message,
   NULL,                        /* assert */
   NULL, NULL,                  /* save_console_state, restore_console_state */
   NULL, NULL, NULL, NULL, NULL,/* the bitmaps: the library's own */
   NULL, NULL,                  /* read_hardware_palette, set_palette_range */
   NULL,                        /* get_vtable */
   NULL, NULL,                  /* set_display_switch_mode, display_switch_lock */
   web_sys_desktop_color_depth,
   NULL,                        /* get_desktop_resolution */
   NULL,                        /* get_gfx_safe_mode */
   web_sys_yield_timeslice,
   NULL, NULL, NULL, NULL,      /* the mutexes: one thread */
   NULL, NULL, NULL, NULL, NULL, NULL, NULL  /* the driver lists below */
};

_DRIVER_INFO _system_driver_list[] =
{
   { SYSTEM_WEB,   &system_web,   TRUE  },
   { SYSTEM_NONE,  &system_none,  FALSE },
   { 0,            NULL,          0     }
};

_DRIVER_INFO _timer_driver_list[] =
{
   { TIMER_WEB,    &timer_web,    TRUE  },
   { 0,            NULL,          0     }
};

_DRIVER_INFO _keyboard_driver_list[] =
{
   { KEYBOARD_WEB, &keyboard_web, TRUE  },
   { 0,            NULL,          0     }
};

_DRIVER_INFO _mouse_driver_list[] =
{
   { MOUSE_WEB,    &mouse_web,    TRUE  },
   { 0,            NULL,          0     }
};

_DRIVER_INFO _gfx_driver_list[] =
{
   { GFX_WEB,      &gfx_web,      TRUE  },
   { 0,            NULL,          0     }
};

BEGIN_DIGI_DRIVER_LIST
END_DIGI_DRIVER_LIST

BEGIN_MIDI_DRIVER_LIST
END_MIDI_DRIVER_LIST

BEGIN_JOYSTICK_DRIVER_LIST
END_JOYSTICK_DRIVER_LIST
