/* The platform of this Allegro build: a web page, through Emscripten. Stands where the build of
 * the other platforms writes its own alplatf.h. */
#define ALLEGRO_WEB

/* These are always defined now. */
#define ALLEGRO_NO_ASM
#define ALLEGRO_USE_C
