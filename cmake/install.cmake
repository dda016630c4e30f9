# Where pt-host finds the module and the print templates, and what cmake --install puts where
# (the GNUInstallDirs layout; every PT_INSTALL_* folder is relative to the prefix):
#
#   bin/pt-host                                 the reference host
#   include/pt_module.h                         the C interface
#   lib/pt_module/pt_Incoming.so                PT_INSTALL_MODULEDIR: the blank-type modules
#   share/pt_module/templates/Incoming.fmt      PT_INSTALL_TEMPLATEDIR: their print templates
#   share/pt_module/lang/English.lng            the language files, beside the templates
#   share/doc/pt_Incoming/                      README.md, docs/, examples/
#   lib/cmake/pt_module/                        find_package(pt_module)
#   lib/pkgconfig/pt_module.pc                  pkg-config pt_module
#
# pt-host looks beside itself first (the build tree: the module in the build folder, the
# templates copied to its templates/ folder), then at these folders relative to its own bin/
# folder, then under the prefix it was configured with. No path of the source tree is compiled in.
#
# Included from the top-level CMakeLists.txt once pt_Incoming, pt_host_link and pt-host exist.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PT_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/pt_module
  CACHE STRING "Folder of the installed blank-type modules, relative to the prefix")
set(PT_INSTALL_TEMPLATEDIR ${CMAKE_INSTALL_DATADIR}/pt_module/templates
  CACHE STRING "Folder of the installed print templates, relative to the prefix")
set(PT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/pt_module
  CACHE STRING "Folder of the installed CMake package files, relative to the prefix")

# The header's ABI version is the package's major version.
file(STRINGS ${PROJECT_SOURCE_DIR}/include/pt_module.h PT_MODULE_ABI_VERSION
  REGEX "^#define PT_MODULE_ABI_VERSION [0-9]+$")
string(REGEX REPLACE "^#define PT_MODULE_ABI_VERSION " "" PT_MODULE_ABI_VERSION
  "${PT_MODULE_ABI_VERSION}")
if(NOT PT_MODULE_ABI_VERSION STREQUAL PROJECT_VERSION_MAJOR)
  message(FATAL_ERROR "pt_module.h has ABI version '${PT_MODULE_ABI_VERSION}', the project's "
    "major version is ${PROJECT_VERSION_MAJOR}")
endif()

# Full paths of the install folders, and pt-host's way from its bin/ folder to them.
foreach(dir BINDIR INCLUDEDIR)
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_${dir} BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
    NORMALIZE OUTPUT_VARIABLE PT_FULL_${dir})
endforeach()
foreach(dir MODULEDIR TEMPLATEDIR)
  cmake_path(ABSOLUTE_PATH PT_INSTALL_${dir} BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
    NORMALIZE OUTPUT_VARIABLE PT_FULL_${dir})
  file(RELATIVE_PATH PT_BIN_TO_${dir} ${PT_FULL_BINDIR} ${PT_FULL_${dir}})
endforeach()

# The build tree: pt-host and the module sit in the build folder, the templates beside them.
set(PT_BUILD_TEMPLATE ${CMAKE_BINARY_DIR}/templates/Incoming.fmt)
add_custom_command(OUTPUT ${PT_BUILD_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/templates/Incoming.fmt ${PT_BUILD_TEMPLATE}
  DEPENDS ${PROJECT_SOURCE_DIR}/templates/Incoming.fmt
  VERBATIM)
add_custom_target(pt_build_templates ALL DEPENDS ${PT_BUILD_TEMPLATE})
add_dependencies(pt_host_link pt_build_templates)
target_compile_definitions(pt_host_link PRIVATE PT_BIN_TO_MODULEDIR="${PT_BIN_TO_MODULEDIR}"
  PT_BIN_TO_TEMPLATEDIR="${PT_BIN_TO_TEMPLATEDIR}" PT_INSTALLED_MODULEDIR="${PT_FULL_MODULEDIR}"
  PT_INSTALLED_TEMPLATEDIR="${PT_FULL_TEMPLATEDIR}")

install(FILES ${PROJECT_SOURCE_DIR}/include/pt_module.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS pt_Incoming LIBRARY DESTINATION ${PT_INSTALL_MODULEDIR})
install(TARGETS pt-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/templates/Incoming.fmt DESTINATION ${PT_INSTALL_TEMPLATEDIR})
# The language files beside the templates (share/pt_module/lang/).
cmake_path(GET PT_INSTALL_TEMPLATEDIR PARENT_PATH PT_INSTALL_LANGDIR)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lang/ DESTINATION ${PT_INSTALL_LANGDIR}/lang
  FILES_MATCHING PATTERN "*.lng")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  OPTIONAL FILES_MATCHING PATTERN "*.c" PATTERN "*.h" PATTERN "*.md")

# find_package(pt_module): relocatable, found wherever the prefix is moved.
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/pt_moduleConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/pt_moduleConfig.cmake
  INSTALL_DESTINATION ${PT_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR PT_INSTALL_MODULEDIR PT_INSTALL_TEMPLATEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/pt_moduleConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/pt_moduleConfig.cmake
  ${CMAKE_BINARY_DIR}/package/pt_moduleConfigVersion.cmake DESTINATION ${PT_INSTALL_CMAKEDIR})

# pkg-config pt_module: the prefix is found from the .pc file's own place, so the installed tree
# may be moved too. Folders given as absolute paths stay absolute.
set(PT_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${PT_PKGCONFIG_DIR}")
  set(PT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH PT_PC_UP /root/${PT_PKGCONFIG_DIR} /root)
  string(REGEX REPLACE "/$" "" PT_PC_UP "${PT_PC_UP}")
  set(PT_PC_PREFIX "\${pcfiledir}/${PT_PC_UP}")
endif()
foreach(dir CMAKE_INSTALL_INCLUDEDIR PT_INSTALL_MODULEDIR PT_INSTALL_TEMPLATEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(PT_PC_${dir} "${${dir}}")
  else()
    set(PT_PC_${dir} "\${prefix}/${${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/pt_module.pc.in ${CMAKE_BINARY_DIR}/package/pt_module.pc
  @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/pt_module.pc DESTINATION ${PT_PKGCONFIG_DIR})
