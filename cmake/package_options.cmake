# Per generator (CPACK_PROJECT_CONFIG_FILE of cmake/package.cmake): the Debian package installs
# under /usr, the archive keeps the tree relative to its top folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()
