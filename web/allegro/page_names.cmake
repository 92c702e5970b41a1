# The names the page's drivers (C) and the page's side (web_platform.js) share: the kinds of input
# event the page queues and the counters of what the program did, each with its number. Included by
# web/allegro/CMakeLists.txt, which writes them as web_page_names.h for the C and as
# web_page_names.js (the library object WebPageNames) for the page.

# The kinds of input event: a key pressed or released (scancode, character), the pointer over the
# canvas at (x, y) or out of it, a mouse button pressed or released (the library's button number).
set(WEB_EVENT_KINDS KEY_DOWN=1 KEY_UP=2 POINTER_IN=3 POINTER_OUT=4 BUTTON_DOWN=5 BUTTON_UP=6)

# The page's counters (Module.arcadeStats): the pictures shown by the program, the timer's callbacks
# run, the pictures put on the canvas.
set(WEB_COUNTERS COUNT_SHOWN=0 COUNT_TICKS=1 COUNT_PRESENTS=2)

# write_page_names(HEADER SCRIPT) writes the names as a C header and as a JavaScript library.
function(write_page_names header script)
  set(c "/* Written by the build from web/allegro/page_names.cmake. */\n#ifndef WEB_PAGE_NAMES_H\n#define WEB_PAGE_NAMES_H\n")
  set(js "// Written by the build from web/allegro/page_names.cmake.\nmergeInto(LibraryManager.library, {\n  $WebPageNames: {\n")
  foreach(pair IN LISTS WEB_EVENT_KINDS WEB_COUNTERS)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 value)
    string(APPEND c "#define WEB_${name} ${value}\n")
    string(APPEND js "    ${name}: ${value},\n")
  endforeach()
  string(APPEND c "#endif\n")
  string(APPEND js "  },\n});\n")
  file(CONFIGURE OUTPUT ${header} CONTENT "${c}" @ONLY)
  file(CONFIGURE OUTPUT ${script} CONTENT "${js}" @ONLY)
endfunction()
