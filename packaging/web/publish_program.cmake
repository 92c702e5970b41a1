# Puts one program on the site: copies its .js and .wasm there as <program>-<hash>.js/.wasm, the
# hash being the first HASH_LENGTH hex digits of SHA-256 over the two files one after the other;
# removes the program's older pairs; then writes its page from PAGE_TEMPLATE, which names the pair
# (@PROGRAM_FILE@), so that a page never names files that are not there yet.
#   cmake -DPROGRAM=... -DJS=... -DWASM=... -DSITE_DIR=... -DPAGE_TEMPLATE=... -P publish_program.cmake
cmake_minimum_required(VERSION 3.16)
set(HASH_LENGTH 12)
foreach(var PROGRAM JS WASM SITE_DIR PAGE_TEMPLATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "publish_program.cmake needs -D${var}=")
  endif()
endforeach()

# The hash of the pair, from the two files joined in one.
set(joined ${WASM}.joined)
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${JS} ${WASM} OUTPUT_FILE ${joined}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Could not read ${JS} and ${WASM}")
endif()
file(SHA256 ${joined} hash)
file(REMOVE ${joined})
string(SUBSTRING "${hash}" 0 ${HASH_LENGTH} hash)
set(PROGRAM_FILE ${PROGRAM}-${hash})

# The new pair in, the program's other pairs out.
foreach(kind js wasm)
  string(TOUPPER ${kind} from)
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${${from}}
    ${SITE_DIR}/${PROGRAM_FILE}.${kind} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not copy ${${from}} to ${SITE_DIR}")
  endif()
endforeach()
file(GLOB pairs RELATIVE ${SITE_DIR} ${SITE_DIR}/${PROGRAM}-*)
foreach(old IN LISTS pairs)
  if(old MATCHES "^${PROGRAM}-[0-9a-f]+\\.(js|wasm)$" AND NOT old MATCHES "^${PROGRAM_FILE}\\.")
    file(REMOVE ${SITE_DIR}/${old})
  endif()
endforeach()

configure_file(${PAGE_TEMPLATE} ${SITE_DIR}/${PROGRAM}.html @ONLY)
