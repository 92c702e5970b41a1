# ARCADE_DEBIAN_BUILD_FLAGS: every program and test is compiled and linked with the flags Debian
# builds its own packages with, all hardening included (position-independent executables, the
# stack protector, _FORTIFY_SOURCE, read-only relocations bound at start-up), as dpkg-buildflags
# gives them when this folder is configured. The Debian package is made from such a build.
option(ARCADE_DEBIAN_BUILD_FLAGS "Build with Debian's hardened flags, as dpkg-buildflags gives them" OFF)

if(ARCADE_DEBIAN_BUILD_FLAGS)
  if(ARCADE_SANITIZE)
    # _FORTIFY_SOURCE replaces the very calls AddressSanitizer watches.
    message(FATAL_ERROR "ARCADE_DEBIAN_BUILD_FLAGS and ARCADE_SANITIZE cannot be on together")
  endif()
  find_program(ARCADE_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT ARCADE_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "ARCADE_DEBIAN_BUILD_FLAGS needs dpkg-buildflags (package dpkg-dev)")
  endif()
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${ARCADE_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE ARCADE_DEBIAN_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed: ${status}")
    endif()
  endforeach()
  # CMake has no place of its own for the preprocessor's flags: they go with each compiler's.
  string(APPEND CMAKE_C_FLAGS " ${ARCADE_DEBIAN_CPPFLAGS} ${ARCADE_DEBIAN_CFLAGS}")
  string(APPEND CMAKE_CXX_FLAGS " ${ARCADE_DEBIAN_CPPFLAGS} ${ARCADE_DEBIAN_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ARCADE_DEBIAN_LDFLAGS}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${ARCADE_DEBIAN_LDFLAGS}")
  message(STATUS "Debian build flags: ${ARCADE_DEBIAN_CPPFLAGS} ${ARCADE_DEBIAN_CXXFLAGS} ${ARCADE_DEBIAN_LDFLAGS}")
endif()
