# The Windows release: arcade-games-<version>-win64.zip, and arcade-games-<version>-win64-setup.exe,
# an installer that puts the games under Program Files, makes a Start-menu folder with a shortcut
# to each program and registers its uninstaller in Windows's list of installed apps.
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Arcade games")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Arcade games")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_EXECUTABLES ${ARCADE_SHORTCUTS})
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "Arcade games")
set(CPACK_NSIS_PACKAGE_NAME "Arcade games")
set(CPACK_NSIS_INSTALLED_ICON_NAME moonguard.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer, like the games it installs.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The installer's own name ends in -setup: set per generator when CPack runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_per_generator.cmake)
include(CPack)
