/* Configuration of Allegro for a web page (WebAssembly through Emscripten): the C library's
 * headers that are there, what it lacks, and the page's drivers (alweb.h). */

#ifndef ALWEBCFG_H
#define ALWEBCFG_H

#ifndef SCAN_DEPEND
   #include <fcntl.h>
   #include <unistd.h>
#endif

#define ALLEGRO_PLATFORM_STR  "Web"
#define ALLEGRO_LITTLE_ENDIAN

#define ALLEGRO_HAVE_DIRENT_H   1
#define ALLEGRO_HAVE_INTTYPES_H 1
#define ALLEGRO_HAVE_STDINT_H   1
#define ALLEGRO_HAVE_SYS_TIME_H 1
#define ALLEGRO_HAVE_SYS_STAT_H 1

/* The C library has strcasecmp, but none of these. */
#define ALLEGRO_NO_STRICMP
#define ALLEGRO_NO_STRLWR
#define ALLEGRO_NO_STRUPR

#ifndef ALLEGRO_NO_ASM
   #define ALLEGRO_NO_ASM
#endif

/* main stays main: the page calls it, and it may sleep (the build yields to the page). */
#undef END_OF_MAIN
#define END_OF_MAIN()

#define ALLEGRO_EXTRA_HEADER     "allegro/platform/alweb.h"

#endif
