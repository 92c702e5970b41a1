# Joins each game library into one relocatable object and makes local, in every such object, the
# strong global names that another game's object also defines (each game has its own `score`,
# `ticks` or `logic_time`), so that one test program can draw the reference pictures of every game.
# Run as: cmake -DGAMES=<name;...> -DLIBRARIES=<lib.a;...> -DOUTPUT_DIR=<dir> -DLINKER=<ld>
#               -DOBJCOPY=<objcopy> -DNM=<nm> -P separate_games.cmake
# and writes <dir>/<name>_game.o for each game.

# Runs a tool and stops the build with its output when it fails.
function(run_tool)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${out}${err}")
  endif()
endfunction()

# The strong global names an object defines: text, data, read-only data and zeroed data.
function(strong_names object var)
  execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${object}
    RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} ${object} failed: ${err}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) [TDBR] ")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${var} ${names} PARENT_SCOPE)
endfunction()

list(LENGTH GAMES count)
math(EXPR last "${count} - 1")
set(all_names "")
foreach(i RANGE ${last})
  list(GET GAMES ${i} game)
  list(GET LIBRARIES ${i} library)
  run_tool(${LINKER} -r --whole-archive ${library} -o ${OUTPUT_DIR}/${game}_whole.o)
  strong_names(${OUTPUT_DIR}/${game}_whole.o names_${game})
  list(APPEND all_names ${names_${game}})
endforeach()

# A name is shared when more than one game defines it.
set(shared "")
set(seen "")
foreach(name IN LISTS all_names)
  if(name IN_LIST seen)
    list(APPEND shared ${name})
  else()
    list(APPEND seen ${name})
  endif()
endforeach()

foreach(game IN LISTS GAMES)
  set(localize "")
  foreach(name IN LISTS names_${game})
    if(name IN_LIST shared)
      list(APPEND localize -L ${name})
    endif()
  endforeach()
  run_tool(${OBJCOPY} ${localize} ${OUTPUT_DIR}/${game}_whole.o ${OUTPUT_DIR}/${game}_game.o)
endforeach()
