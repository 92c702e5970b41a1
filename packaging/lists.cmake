# Reads the lists that the build, the tools and the scripts share:
#   ARCADE_PROGRAMS          the programs, in order
#   ARCADE_GAMES             the game folders, in order, each once
#   ARCADE_GAME_OF_<program> the game folder that builds a program
#   ARCADE_ICON_SIZES        the icon sizes
set(ARCADE_PROGRAMS "")
set(ARCADE_GAMES "")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/programs.txt lines REGEX "^[a-z]")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 program)
  list(GET fields 1 game)
  list(APPEND ARCADE_PROGRAMS ${program})
  list(APPEND ARCADE_GAMES ${game})
  set(ARCADE_GAME_OF_${program} ${game})
endforeach()
list(REMOVE_DUPLICATES ARCADE_GAMES)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/icon_sizes.txt lines REGEX "^[0-9]")
string(REGEX REPLACE "[ \t]+" ";" ARCADE_ICON_SIZES "${lines}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/programs.txt ${CMAKE_CURRENT_LIST_DIR}/icon_sizes.txt)

# arcade_programs_of(GAME VAR) sets VAR to the programs that GAME builds.
function(arcade_programs_of game var)
  set(found "")
  foreach(program IN LISTS ARCADE_PROGRAMS)
    if(ARCADE_GAME_OF_${program} STREQUAL game)
      list(APPEND found ${program})
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()
