# One Debian package of the eight programs, made by `cpack -G DEB` in the build folder; the
# libraries it needs are worked out from the programs themselves. On Windows: a zip and an
# installer, made by `cpack -G "ZIP;NSIS"`.
set(CPACK_PACKAGE_NAME ${ARCADE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Arcade games project")
set(CPACK_PACKAGE_CONTACT "Arcade games project <arcade-games@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "eight small arcade games for a 640x480 window")
set(CPACK_PACKAGE_DESCRIPTION [=[
Five small arcade games on the Allegro 4 library, in eight programs:
 moonguard and moonguard_r: turn the moon to block the meteors;
 turret and turret_r: shoot the enemies creeping in from all sides;
 skirmish_r and skirmish: an arena shooter with the mouse and W, A, S, D;
 rockfield: steer a craft through rocks that split when shot;
 antcannon: a cannon follows the mouse while an ant walks by.
Each has a menu entry, an icon and a manual page.]=])
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/cpack_windows.cmake)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The games' web page, as the metainfo gives it.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ARCADE_HOMEPAGE_URL})
include(CPack)
