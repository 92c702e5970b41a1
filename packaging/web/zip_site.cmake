# Makes the zip of the site from every file the site's folder holds, at the top of the zip, so
# that the zip holds exactly what the folder does.
#   cmake -DSITE_DIR=... -DSITE_ZIP=... -P zip_site.cmake
cmake_minimum_required(VERSION 3.16)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(SORT files)
file(REMOVE ${SITE_ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${SITE_ZIP} --format=zip ${files}
  WORKING_DIRECTORY ${SITE_DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Could not make ${SITE_ZIP}")
endif()
