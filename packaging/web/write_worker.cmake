# Writes the site's service worker, SITE_DIR/WORKER, from WORKER_TEMPLATE with the list
# of every other file the site's folder holds and the first HASH_LENGTH hex digits of the SHA-256
# of each, and the build's version, the same digits of the SHA-256 of that list: a build that
# changes any file gives a new worker.
#   cmake -DSITE_DIR=... -DWORKER=service-worker.js -DWORKER_TEMPLATE=... -P write_worker.cmake
cmake_minimum_required(VERSION 3.16)
set(HASH_LENGTH 12)
foreach(var SITE_DIR WORKER WORKER_TEMPLATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "write_worker.cmake needs -D${var}=")
  endif()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM files ${WORKER})
list(SORT files)
set(entries "")
set(listing "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE_DIR}/${file} hash)
  string(SUBSTRING "${hash}" 0 ${HASH_LENGTH} hash)
  list(APPEND entries "\n  [\"${file}\", \"${hash}\"]")
  string(APPEND listing "${file} ${hash}\n")
endforeach()
list(JOIN entries "," FILES)
set(FILES "[${FILES}\n]")
string(SHA256 VERSION "${listing}")
string(SUBSTRING "${VERSION}" 0 ${HASH_LENGTH} VERSION)
configure_file(${WORKER_TEMPLATE} ${SITE_DIR}/${WORKER} @ONLY)
