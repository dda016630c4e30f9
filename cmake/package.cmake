# The Linux release archives (tools/release.sh runs cpack in a Release build): a .tar.gz and a
# Debian package of what cmake --install puts (cmake/install.cmake): the module, the header, the
# CMake package and pkg-config files, the language file, the print template, the docs and
# pt-host. The Debian package installs under /usr; its dependencies are found by dpkg-shlibdeps.
# Included from the top-level CMakeLists.txt after cmake/install.cmake.

set(CPACK_PACKAGE_NAME pt_Incoming)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "pt_Incoming maintainers")
set(CPACK_PACKAGE_CONTACT "pt_Incoming maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "The Incoming blank-type module of the operator workstation, its C interface and pt-host")
set(CPACK_GENERATOR TGZ DEB)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" PT_PACKAGE_SYSTEM)
set(CPACK_PACKAGE_FILE_NAME pt_Incoming-${PROJECT_VERSION}-${PT_PACKAGE_SYSTEM})
set(CPACK_STRIP_FILES ON)
# The archive holds the installed tree under its own top folder; the Debian package under /usr.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_options.cmake)
set(CPACK_DEBIAN_PACKAGE_NAME pt-incoming)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
