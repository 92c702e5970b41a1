/* The page's screen: a bitmap in memory that the canvas shows. Drawing into it marks it changed;
 * at each animation frame that the program gives the page a turn in, a changed screen is put on
 * the canvas, turned into the canvas's red, green, blue and alpha bytes with the library's own
 * colour conversion and pixel layout. A loop that never sleeps holds itself to the display's pace
 * with web_wait_for_display. */

#include <stdlib.h>
#include <string.h>

#include "web_turns.h"

static BITMAP *web_screen = NULL;
static unsigned char *screen_pixels = NULL;   /* the screen's memory */
static uint32_t *converted = NULL;            /* the screen in 32 bits, for other depths */
static unsigned char *canvas_pixels = NULL;   /* the canvas's bytes */
static COLORCONV_BLITTER_FUNC *to_32_bits = NULL;
static int screen_dirty = FALSE;
static int canvas_filled = FALSE;             /* a picture was put on the canvas */

static void (*memory_blit)(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x,
                           int dest_y, int width, int height);
/* The library's own clear of 32-bit memory bitmaps, put back when the screen goes. */
static void (*pixel_clear_32)(BITMAP *bmp, int color);

/* Marks the screen changed when a line of it is drawn into; returns the line. */
static uintptr_t web_write_bank(BITMAP *bmp, int line)
{
   screen_dirty = TRUE;
   return (uintptr_t)bmp->line[line];
}

/* A blit from memory to the screen: the library's own, then the picture counts as shown. */
static void web_blit_to_screen(BITMAP *source, BITMAP *dest, int source_x, int source_y, int dest_x,
                               int dest_y, int width, int height)
{
   memory_blit(source, dest, source_x, source_y, dest_x, dest_y, width, height);
   _web_picture_shown();
}

/* The library's clear of a 32-bit bitmap, with the same result: the first line of the clipping
 * rectangle pixel by pixel, every other line a copy of it, which the page does in one step. */
static void web_clear_to_color32(BITMAP *bmp, int color)
{
   int w = bmp->cr - bmp->cl, x, y;
   uint32_t *first;

   if (w <= 0 || bmp->ct >= bmp->cb)
      return;
   first = (uint32_t *)bmp_write_line(bmp, bmp->ct) + bmp->cl;
   for (x = 0; x < w; x++)
      first[x] = (uint32_t)color;
   for (y = bmp->ct + 1; y < bmp->cb; y++)
      memcpy((uint32_t *)bmp_write_line(bmp, y) + bmp->cl, first, (size_t)w * sizeof(uint32_t));
   bmp_unwrite_line(bmp);
}

/* Where a colour's field of a 15, 16 or 24-bit pixel lands in the library's 32-bit conversion,
 * which keeps the fields' order: the lowest at bit 0, the middle at 8, the highest at 16. */
static int converted_shift(int shift)
{
   return shift == 0 ? 0 : (shift <= 8 ? 8 : 16);
}

/* Turns h rows of w pixels with the colour fields at these shifts into the canvas's bytes (the page
 * is little-endian: red in the lowest byte, alpha in the highest); notes in *top and *bottom the
 * first and last rows that changed (*bottom below *top when none did). */
static inline void to_canvas_bytes(const uint32_t *source, uint32_t *out, int w, int h, int r_shift,
                                   int g_shift, int b_shift, int *top, int *bottom)
{
   int x, y;
   *top = h;
   *bottom = -1;
   for (y = 0; y < h; y++, source += w, out += w) {
      uint32_t differs = 0;
      for (x = 0; x < w; x++) {
         uint32_t p = source[x];
         uint32_t rgba = ((p >> r_shift) & 0xFF) | (((p >> g_shift) & 0xFF) << 8) |
                         (((p >> b_shift) & 0xFF) << 16) | 0xFF000000u;
         differs |= out[x] ^ rgba;
         out[x] = rgba;
      }
      if (differs) {
         if (*top > y)
            *top = y;
         *bottom = y;
      }
   }
}

/* The screen as the canvas's bytes (red, green, blue, alpha in memory order); notes in *top and
 * *bottom the first and last rows that differ from the picture already on the canvas. */
static void convert_screen(int *top, int *bottom)
{
   int depth = bitmap_color_depth(web_screen);
   int w = web_screen->w, h = web_screen->h;
   const uint32_t *source;
   uint32_t *out = (uint32_t *)canvas_pixels;
   int r_shift, g_shift, b_shift;

   if (depth == 32) {
      source = (const uint32_t *)screen_pixels;
      r_shift = _rgb_r_shift_32;
      g_shift = _rgb_g_shift_32;
      b_shift = _rgb_b_shift_32;
   }
   else {
      GRAPHICS_RECT from, to;
      from.width = to.width = w;
      from.height = to.height = h;
      from.pitch = w * BYTES_PER_PIXEL(depth);
      from.data = screen_pixels;
      to.pitch = w * 4;
      to.data = converted;
      to_32_bits(&from, &to);
      source = converted;
      r_shift = converted_shift(depth == 15 ? _rgb_r_shift_15 : depth == 16 ? _rgb_r_shift_16 : _rgb_r_shift_24);
      g_shift = converted_shift(depth == 15 ? _rgb_g_shift_15 : depth == 16 ? _rgb_g_shift_16 : _rgb_g_shift_24);
      b_shift = converted_shift(depth == 15 ? _rgb_b_shift_15 : depth == 16 ? _rgb_b_shift_16 : _rgb_b_shift_24);
   }
   /* The library's default layout gets a loop of its own, with its shifts known. */
   if (r_shift == DEFAULT_RGB_R_SHIFT_32 && g_shift == DEFAULT_RGB_G_SHIFT_32 && b_shift == DEFAULT_RGB_B_SHIFT_32)
      to_canvas_bytes(source, out, w, h, DEFAULT_RGB_R_SHIFT_32, DEFAULT_RGB_G_SHIFT_32, DEFAULT_RGB_B_SHIFT_32, top,
                      bottom);
   else
      to_canvas_bytes(source, out, w, h, r_shift, g_shift, b_shift, top, bottom);
}

/* True when the screen changed since it was last put on the canvas. */
static int screen_changed(void)
{
   return web_screen && screen_dirty;
}

/* Puts the rows of a changed screen that differ from the canvas there once an animation frame has
 * passed (the whole screen the first time); true when it put any there. */
static int show_screen(void)
{
   int top, bottom;
   if (!screen_changed() || !web_page_frame_due())
      return FALSE;
   screen_dirty = FALSE;
   convert_screen(&top, &bottom);
   if (!canvas_filled) {
      top = 0;
      bottom = web_screen->h - 1;
   }
   else if (bottom < top)
      return FALSE;
   canvas_filled = TRUE;
   web_page_present(canvas_pixels, web_screen->w, web_screen->h, top, bottom - top + 1);
   web_page_count(WEB_COUNT_PRESENTS, 1);
   return TRUE;
}

/* Makes the screen: 640x480 or any size, windowed, in 15, 16, 24 or 32 bits. */
static BITMAP *web_gfx_init(int w, int h, int v_w, int v_h, int color_depth)
{
   int bytes = BYTES_PER_PIXEL(color_depth);

   if ((v_w != 0 && v_w != w) || (v_h != 0 && v_h != h) || color_depth == 8) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported virtual resolution"));
      return NULL;
   }
   screen_pixels = calloc((size_t)w * h, bytes);
   canvas_pixels = calloc((size_t)w * h, 4);
   canvas_filled = FALSE;
   if (color_depth != 32) {
      converted = malloc((size_t)w * h * 4);
      to_32_bits = _get_colorconv_blitter(color_depth, 32);
   }
   if (!screen_pixels || !canvas_pixels || (color_depth != 32 && (!converted || !to_32_bits))) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   web_screen = _make_bitmap(w, h, (uintptr_t)screen_pixels, &gfx_web, color_depth, w * bytes);
   if (!web_screen)
      return NULL;
   web_screen->write_bank = (void *)web_write_bank;
   memory_blit = _screen_vtable.blit_from_memory;
   _screen_vtable.blit_from_memory = web_blit_to_screen;
   if (!pixel_clear_32)
      pixel_clear_32 = __linear_vtable32.clear_to_color;
   __linear_vtable32.clear_to_color = web_clear_to_color32;
   if (color_depth == 32)
      _screen_vtable.clear_to_color = web_clear_to_color32;
   gfx_web.w = w;
   gfx_web.h = h;
   screen_dirty = TRUE;
   web_parts.show_screen = show_screen;
   web_parts.screen_changed = screen_changed;
   return web_screen;
}

/* Frees the screen; the canvas keeps the last picture put on it. */
static void web_gfx_exit(BITMAP *bmp)
{
   (void)bmp;
   web_parts.show_screen = NULL;
   web_parts.screen_changed = NULL;
   if (pixel_clear_32)
      __linear_vtable32.clear_to_color = pixel_clear_32;
   pixel_clear_32 = NULL;
   if (to_32_bits)
      _release_colorconv_blitter(to_32_bits);
   free(converted);
   free(canvas_pixels);
   free(screen_pixels);
   to_32_bits = NULL;
   converted = NULL;
   canvas_pixels = screen_pixels = NULL;
   web_screen = NULL;
}

GFX_DRIVER gfx_web =
{
   GFX_WEB,
   empty_string,
   empty_string,
   "Canvas",
   web_gfx_init,
   web_gfx_exit,
   NULL,                        /* scroll */
   NULL,                        /* vsync */
   NULL,                        /* set_palette */
   NULL, NULL, NULL,            /* request_scroll, poll_scroll, enable_triple_buffer */
   NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL,      /* the mouse sprite: the page shows its own pointer */
   NULL, NULL, NULL, NULL,
   NULL,                        /* fetch_mode_list */
   0, 0,                        /* w, h */
   TRUE,                        /* linear */
   0, 0, 0, 0,                  /* bank_size, bank_gran, vid_mem, vid_phys_base */
   TRUE                         /* windowed */
};
