/* The page's keyboard and mouse: the page queues its events, and the program takes them at each
 * turn it gives the page (web_turns.c). A key or button released before the program could see it
 * pressed stays pressed until it has (see _web_seen_since), so that a tap shorter than a tick
 * still counts; only the later events of that key or button wait behind the release. The pointer
 * leaving the canvas is the pointer leaving the window: it keeps its place until it comes in
 * again, at its new place. */

#include <string.h>

#include "web_turns.h"

/* The mouse buttons, as the library numbers them. */
#define BUTTONS 3

/* The page's names of the keys (KeyboardEvent.code) and the library's scancodes. */
static const struct {
   const char *code;
   int scancode;
} key_names[] = {
   {"KeyA", KEY_A}, {"KeyB", KEY_B}, {"KeyC", KEY_C}, {"KeyD", KEY_D}, {"KeyE", KEY_E},
   {"KeyF", KEY_F}, {"KeyG", KEY_G}, {"KeyH", KEY_H}, {"KeyI", KEY_I}, {"KeyJ", KEY_J},
   {"KeyK", KEY_K}, {"KeyL", KEY_L}, {"KeyM", KEY_M}, {"KeyN", KEY_N}, {"KeyO", KEY_O},
   {"KeyP", KEY_P}, {"KeyQ", KEY_Q}, {"KeyR", KEY_R}, {"KeyS", KEY_S}, {"KeyT", KEY_T},
   {"KeyU", KEY_U}, {"KeyV", KEY_V}, {"KeyW", KEY_W}, {"KeyX", KEY_X}, {"KeyY", KEY_Y},
   {"KeyZ", KEY_Z},
   {"Digit0", KEY_0}, {"Digit1", KEY_1}, {"Digit2", KEY_2}, {"Digit3", KEY_3}, {"Digit4", KEY_4},
   {"Digit5", KEY_5}, {"Digit6", KEY_6}, {"Digit7", KEY_7}, {"Digit8", KEY_8}, {"Digit9", KEY_9},
   {"Numpad0", KEY_0_PAD}, {"Numpad1", KEY_1_PAD}, {"Numpad2", KEY_2_PAD}, {"Numpad3", KEY_3_PAD},
   {"Numpad4", KEY_4_PAD}, {"Numpad5", KEY_5_PAD}, {"Numpad6", KEY_6_PAD}, {"Numpad7", KEY_7_PAD},
   {"Numpad8", KEY_8_PAD}, {"Numpad9", KEY_9_PAD},
   {"F1", KEY_F1}, {"F2", KEY_F2}, {"F3", KEY_F3}, {"F4", KEY_F4}, {"F5", KEY_F5}, {"F6", KEY_F6},
   {"F7", KEY_F7}, {"F8", KEY_F8}, {"F9", KEY_F9}, {"F10", KEY_F10}, {"F11", KEY_F11}, {"F12", KEY_F12},
   {"Escape", KEY_ESC}, {"Backquote", KEY_TILDE}, {"Minus", KEY_MINUS}, {"Equal", KEY_EQUALS},
   {"Backspace", KEY_BACKSPACE}, {"Tab", KEY_TAB}, {"BracketLeft", KEY_OPENBRACE},
   {"BracketRight", KEY_CLOSEBRACE}, {"Enter", KEY_ENTER}, {"Semicolon", KEY_COLON},
   {"Quote", KEY_QUOTE}, {"Backslash", KEY_BACKSLASH}, {"IntlBackslash", KEY_BACKSLASH2},
   {"Comma", KEY_COMMA}, {"Period", KEY_STOP}, {"Slash", KEY_SLASH}, {"Space", KEY_SPACE},
   {"Insert", KEY_INSERT}, {"Delete", KEY_DEL}, {"Home", KEY_HOME}, {"End", KEY_END},
   {"PageUp", KEY_PGUP}, {"PageDown", KEY_PGDN}, {"ArrowLeft", KEY_LEFT}, {"ArrowRight", KEY_RIGHT},
   {"ArrowUp", KEY_UP}, {"ArrowDown", KEY_DOWN}, {"NumpadDivide", KEY_SLASH_PAD},
   {"NumpadMultiply", KEY_ASTERISK}, {"NumpadSubtract", KEY_MINUS_PAD}, {"NumpadAdd", KEY_PLUS_PAD},
   {"NumpadDecimal", KEY_DEL_PAD}, {"NumpadEnter", KEY_ENTER_PAD}, {"PrintScreen", KEY_PRTSCR},
   {"Pause", KEY_PAUSE}, {"IntlRo", KEY_ABNT_C1}, {"IntlYen", KEY_YEN}, {"NumpadEqual", KEY_EQUALS_PAD},
   {"ShiftLeft", KEY_LSHIFT}, {"ShiftRight", KEY_RSHIFT}, {"ControlLeft", KEY_LCONTROL},
   {"ControlRight", KEY_RCONTROL}, {"AltLeft", KEY_ALT}, {"AltRight", KEY_ALTGR},
   {"MetaLeft", KEY_LWIN}, {"MetaRight", KEY_RWIN}, {"ContextMenu", KEY_MENU},
   {"ScrollLock", KEY_SCRLOCK}, {"NumLock", KEY_NUMLOCK}, {"CapsLock", KEY_CAPSLOCK},
};

/* The controls an event belongs to: each key by its scancode, then each button, then the pointer. */
#define BUTTON_CONTROL(b) (KEY_MAX + (b))
#define POINTER_CONTROL (KEY_MAX + BUTTONS)
#define CONTROLS (POINTER_CONTROL + 1)
/* The most events taken from the page that wait to be handed over; more wait on the page's side. */
#define WAITING_MOST 256

/* What the program had seen when each key and button was last pressed. */
static struct web_mark pressed_at[CONTROLS];
/* Events taken from the page and not yet handed over, in the order they came. */
static int waiting[WAITING_MOST][4];
static int waiting_count;
/* The keyboard and the mouse, while installed: the input is lent to the turns while either is. */
static int users;

/* The control an event belongs to, or -1 for an event out of range. */
static int control_of(const int *event)
{
   switch (event[0]) {
      case WEB_KEY_DOWN:
      case WEB_KEY_UP:
         return event[1] > 0 && event[1] < KEY_MAX ? event[1] : -1;
      case WEB_BUTTON_DOWN:
      case WEB_BUTTON_UP:
         return event[1] >= 0 && event[1] < BUTTONS ? BUTTON_CONTROL(event[1]) : -1;
      case WEB_POINTER_IN:
      case WEB_POINTER_OUT:
         return POINTER_CONTROL;
   }
   return -1;
}

/* True when the event is a release of a press the program has not seen yet. */
static int too_soon(const int *event, int control)
{
   return (event[0] == WEB_KEY_UP || event[0] == WEB_BUTTON_UP) && !_web_seen_since(&pressed_at[control]);
}

/* Places the pointer at (x, y) within the screen. */
static void place_pointer(int x, int y)
{
   int right = (gfx_driver ? gfx_driver->w : SCREEN_W) - 1;
   int bottom = (gfx_driver ? gfx_driver->h : SCREEN_H) - 1;
   _mouse_x = MID(0, x, MAX(right, 0));
   _mouse_y = MID(0, y, MAX(bottom, 0));
}

/* Hands one event to the library's keyboard or mouse. */
static void hand_over(const int *event)
{
   switch (event[0]) {
      case WEB_KEY_DOWN:
         _web_mark(&pressed_at[event[1]]);
         if (keyboard_driver)
            _handle_key_press(event[2], event[1]);
         break;
      case WEB_KEY_UP:
         if (keyboard_driver)
            _handle_key_release(event[1]);
         break;
      case WEB_POINTER_IN:
         _mouse_on = TRUE;
         place_pointer(event[1], event[2]);
         break;
      case WEB_POINTER_OUT:
         _mouse_on = FALSE;
         break;
      case WEB_BUTTON_DOWN:
         _web_mark(&pressed_at[BUTTON_CONTROL(event[1])]);
         _mouse_b |= 1 << event[1];
         break;
      case WEB_BUTTON_UP:
         _mouse_b &= ~(1 << event[1]);
         break;
   }
   if (event[0] >= WEB_POINTER_IN && mouse_driver)
      _handle_mouse_input();
}

/* Takes the events that came from the page and hands them over in the order they came, but for a
 * release of a press not yet seen and the later events of its key or button, which wait. */
static int take_input(void)
{
   char held[CONTROLS];
   int i, kept = 0, handed = 0;
   while (waiting_count < WAITING_MOST && web_page_next_event(waiting[waiting_count]))
      waiting_count++;
   memset(held, 0, sizeof held);
   for (i = 0; i < waiting_count; i++) {
      int control = control_of(waiting[i]);
      if (control < 0)
         continue;
      if (held[control] || too_soon(waiting[i], control)) {
         held[control] = TRUE;
         if (kept != i)
            memcpy(waiting[kept], waiting[i], sizeof waiting[i]);
         kept++;
         continue;
      }
      hand_over(waiting[i]);
      handed++;
   }
   waiting_count = kept;
   return handed;
}

/* Lends the turns the input, from the first of the keyboard and the mouse installed. */
static void start_input(void)
{
   if (users++ == 0) {
      waiting_count = 0;
      web_parts.take_input = take_input;
   }
}

/* Takes the input back once neither the keyboard nor the mouse is installed. */
static void stop_input(void)
{
   if (--users == 0)
      web_parts.take_input = NULL;
}

/* Tells the page the names of the keys, and takes the input. */
static int web_keyboard_init(void)
{
   unsigned int i;
   for (i = 0; i < sizeof key_names / sizeof key_names[0]; i++)
      web_page_name_key(key_names[i].code, key_names[i].scancode);
   start_input();
   return 0;
}

/* Leaves the input. */
static void web_keyboard_exit(void)
{
   stop_input();
}

/* A poll: the page's turns decide whether it waits. */
static void web_keyboard_poll(void)
{
   _web_poll();
}

KEYBOARD_DRIVER keyboard_web =
{
   KEYBOARD_WEB,
   empty_string,
   empty_string,
   "Page keyboard",
   FALSE,                       /* autorepeat */
   web_keyboard_init,
   web_keyboard_exit,
   web_keyboard_poll,
   NULL, NULL, NULL, NULL,      /* set_leds, set_rate, wait_for_input, stop_waiting_for_input */
   NULL, NULL                   /* scancode_to_ascii, scancode_to_name */
};

/* Three buttons; the pointer is off the screen until it comes over the canvas. */
static int web_mouse_init(void)
{
   _mouse_on = FALSE;
   start_input();
   return BUTTONS;
}

/* Leaves the input. */
static void web_mouse_exit(void)
{
   stop_input();
}

/* Moves the program's pointer; the page's own pointer stays where the hand put it. */
static void web_mouse_position(int x, int y)
{
   place_pointer(x, y);
   _handle_mouse_input();
}

MOUSE_DRIVER mouse_web =
{
   MOUSE_WEB,
   empty_string,
   empty_string,
   "Page mouse",
   web_mouse_init,
   web_mouse_exit,
   NULL, NULL,                  /* poll, timer_poll: the events come at each turn */
   web_mouse_position,
   NULL, NULL, NULL, NULL, NULL, NULL
};
