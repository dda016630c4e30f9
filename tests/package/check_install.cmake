# Installs the build tree into a fresh prefix (not the one it was configured with), then:
#  1. every installed file is where the GNUInstallDirs layout puts it;
#  2. this folder's host project configures and builds against the prefix, finding the module
#     with find_package(pt_module) and with pkg-config, and both programs run the module;
#  3. the installed pt-host runs its demo, finding its module and template relative to itself.
# Run by CTest: cmake -DBUILD_DIR=… -DCONSUMER_DIR=… -DWORK_DIR=… -DGENERATOR=… -DC_COMPILER=…
# -DC_FLAGS=… -DBINDIR=… -DINCLUDEDIR=… -DLIBDIR=… -DMODULEDIR=… -DTEMPLATEDIR=… -DDOCDIR=… -P this

function(run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "WORKING_DIRECTORY;OUTPUT" "COMMAND")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${WORK_DIR})
  endif()
  execute_process(COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY}
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT failed STREQUAL "0")
    string(REPLACE ";" " " line "${arg_COMMAND}")
    message(FATAL_ERROR "${line}: ${failed}\n${out}\n${err}")
  endif()
  if(arg_OUTPUT)
    set(${arg_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
# Only what the installed tree and the package files say may lead to the module.
unset(ENV{PT_MODULE})
unset(ENV{PT_BUILD_DIR})
unset(ENV{PT_HOST_EXE})

run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
cmake_path(GET TEMPLATEDIR PARENT_PATH datadir)  # the language files lie beside the templates
foreach(file ${BINDIR}/pt-host ${datadir}/lang/English.lng ${INCLUDEDIR}/pt_module.h ${MODULEDIR}/pt_Incoming.so
    ${TEMPLATEDIR}/Incoming.fmt ${DOCDIR}/README.md ${LIBDIR}/cmake/pt_module/pt_moduleConfig.cmake
    ${LIBDIR}/cmake/pt_module/pt_moduleConfigVersion.cmake ${LIBDIR}/pkgconfig/pt_module.pc)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/host -G ${GENERATOR}
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_C_FLAGS=${C_FLAGS} -DCMAKE_EXE_LINKER_FLAGS=${C_FLAGS}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/host)
foreach(host host_cmake host_pkgconfig)
  run(COMMAND ${WORK_DIR}/host/${host} WORKING_DIRECTORY ${WORK_DIR}/host OUTPUT out)
  # The module both found is the installed one (pkg-config may leave ".." in the path).
  string(REGEX MATCH "^[^:]+" module "${out}")
  file(REAL_PATH "${module}" module)
  file(REAL_PATH "${prefix}/${MODULEDIR}/pt_Incoming.so" installed)
  if(NOT module STREQUAL installed OR NOT out MATCHES ": blank type 3\n$")
    message(FATAL_ERROR "${host}: ${out}")
  endif()
endforeach()

run(COMMAND ${prefix}/${BINDIR}/pt-host demo OUTPUT out)
if(NOT out MATCHES "\nModule ([^\n]+)\n")
  message(FATAL_ERROR "pt-host demo names no module:\n${out}")
endif()
file(REAL_PATH "${CMAKE_MATCH_1}" module)
if(NOT module STREQUAL installed)
  message(FATAL_ERROR "pt-host demo loaded ${CMAKE_MATCH_1}, not ${installed}")
endif()
