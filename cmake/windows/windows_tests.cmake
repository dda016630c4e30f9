# The tests of the Windows build, run under Wine (tools/windows.sh test sets Wine as
# CMAKE_CROSSCOMPILING_EMULATOR): one program per folder of the unit tests of the layers below the
# windows, the boundary tests through LoadLibrary, the header from C and the example host. Each
# program is one test (one Wine process). GoogleTest is built from Debian's sources.

set(PT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${PT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Test sources that need the windows (Qt) or the reference host's database stay on Linux.
set(PT_WINDOWS_TEST_SKIP "#include [<\"](Q[A-Za-z]|forms/|ui/|fixtures/recording_form|db_fixture|scenario_fixture|host_process|exchange/|malloc.h)")
set(PT_WINDOWS_TEST_SHIM ${PROJECT_SOURCE_DIR}/tests/windows/posix_shim.h)

function(pt_windows_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;ARGS" ${ARGN})
  set(kept "")
  foreach(source IN LISTS arg_SOURCES)
    file(READ ${source} text)
    if(NOT text MATCHES "${PT_WINDOWS_TEST_SKIP}")
      list(APPEND kept ${source})
    endif()
  endforeach()
  if(NOT kept)
    return()
  endif()
  add_executable(test_${name} ${kept} ${PROJECT_SOURCE_DIR}/tests/fixtures/build_folder.cpp
    ${PROJECT_SOURCE_DIR}/tests/windows/debug_output.c)
  target_link_libraries(test_${name} PRIVATE ${arg_LIBS} pt_test_warnings GTest::gtest
    GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(test_${name} PRIVATE -include ${PT_WINDOWS_TEST_SHIM})
  target_compile_definitions(test_${name} PRIVATE PT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    PT_BUILD_DIR="${CMAKE_BINARY_DIR}" PT_HOST_TEMPLATE_DIR="${PROJECT_SOURCE_DIR}/templates"
    PT_LANG_DIR="${PROJECT_SOURCE_DIR}/lang")
  add_dependencies(test_${name} pt_Incoming test_LogClient_full test_LogClient_partial)
  add_test(NAME ${name} COMMAND test_${name} ${arg_ARGS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "PT_BUILD_DIR=${CMAKE_BINARY_DIR};PT_MODULE=${CMAKE_BINARY_DIR}/pt_Incoming.dll")
endfunction()

# The stand-in log-server client libraries of the log tests: stdcall functions by plain name.
foreach(variant full partial)
  add_library(test_LogClient_${variant} SHARED ${PROJECT_SOURCE_DIR}/tests/fixtures/log_client.cpp)
  target_include_directories(test_LogClient_${variant} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_options(test_LogClient_${variant} PRIVATE -Wl,--kill-at)
  set(folder ${CMAKE_BINARY_DIR}/fixtures)
  if(variant STREQUAL "full")
    target_compile_definitions(test_LogClient_${variant} PRIVATE LOGCLIENT_FULL)
  else()
    set(folder ${CMAKE_BINARY_DIR}/fixtures/partial)
  endif()
  set_target_properties(test_LogClient_${variant} PROPERTIES PREFIX "" OUTPUT_NAME LogClient
    RUNTIME_OUTPUT_DIRECTORY ${folder})
endforeach()

foreach(folder platform support registry blank directory incoming module)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  pt_windows_test(${folder} SOURCES ${sources} LIBS pt_core)
endforeach()

# The boundary tests load pt_Incoming.dll through the host harness, whose dlopen is LoadLibrary.
add_library(pt_windows_dlfcn STATIC ${PROJECT_SOURCE_DIR}/host/win32/dlfcn.c
  ${PROJECT_SOURCE_DIR}/host/win32/library_resource.c)
target_include_directories(pt_windows_dlfcn PUBLIC ${PROJECT_SOURCE_DIR}/host/win32)
add_library(pt_host STATIC ${PROJECT_SOURCE_DIR}/host/link/harness.cpp
  ${PROJECT_SOURCE_DIR}/host/link/host_paths.cpp ${PROJECT_SOURCE_DIR}/host/link/code_page.cpp)
target_include_directories(pt_host PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/host
  ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(pt_host PRIVATE PT_BIN_TO_MODULEDIR="." PT_BIN_TO_TEMPLATEDIR="templates"
  PT_INSTALLED_MODULEDIR="." PT_INSTALLED_TEMPLATEDIR="templates")
target_link_libraries(pt_host PUBLIC pt_windows_dlfcn pt_warnings)
file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/boundary/*.cpp)
# The tests that do not apply here skip themselves: the export table (tools/windows.sh build checks
# the DLL's), and, for a module without windows, the tests of its form and of the application it
# makes.
pt_windows_test(boundary SOURCES ${sources} LIBS pt_host pt_core)
if(TARGET test_boundary)
  # Whether the module has its windows: the cases that differ by it take that column.
  target_compile_definitions(test_boundary PRIVATE PT_TEST_MODULE_WINDOWS=$<BOOL:${Qt6_FOUND}>)
endif()

# The header from C, and the example host, both loading the DLL through the same shim.
add_executable(test_c_abi ${PROJECT_SOURCE_DIR}/tests/c/abi_test.c)
target_include_directories(test_c_abi PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(test_c_abi PRIVATE pt_windows_dlfcn)
target_compile_options(test_c_abi PRIVATE -Wall -Wextra $<$<BOOL:${PT_WERROR}>:-Werror> -std=c99
  -pedantic)
add_dependencies(test_c_abi pt_Incoming)
add_test(NAME c_abi COMMAND test_c_abi ${CMAKE_BINARY_DIR}/pt_Incoming.dll)

add_executable(minimal_host ${PROJECT_SOURCE_DIR}/examples/minimal_host.c)
set_target_properties(minimal_host PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON
  C_EXTENSIONS OFF)
target_include_directories(minimal_host PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_options(minimal_host PRIVATE -Wall -Wextra -Werror -pedantic)
target_link_libraries(minimal_host PRIVATE pt_windows_dlfcn)
add_dependencies(minimal_host pt_Incoming)
add_test(NAME example_minimal_host
  COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    -DHOST=$<TARGET_FILE:minimal_host> -DMODULE=$<TARGET_FILE:pt_Incoming>
    -DWORK_DIR=${CMAKE_BINARY_DIR}/minimal_host_run
    -P ${PROJECT_SOURCE_DIR}/examples/check_minimal_host.cmake)

# The record fuzz targets' corpora (route: a well-behaved host; host: answers taken from the
# input) through the DLL by a host in C, every input once; on 32-bit also a soak of 100,000
# messages, the process's private memory measured after the first round and at the end.
add_executable(replay_host ${PROJECT_SOURCE_DIR}/tests/windows/replay_host.c)
target_include_directories(replay_host PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_options(replay_host PRIVATE -Wall -Wextra $<$<BOOL:${PT_WERROR}>:-Werror> -std=c99
  -pedantic)
target_link_libraries(replay_host PRIVATE psapi)
add_dependencies(replay_host pt_Incoming)
set(PT_CORPORA route=${PROJECT_SOURCE_DIR}/fuzz/corpus/route
  host=${PROJECT_SOURCE_DIR}/fuzz/corpus/host)
add_test(NAME fuzz_corpora COMMAND replay_host ${CMAKE_BINARY_DIR}/pt_Incoming.dll ${PT_CORPORA})
if(PT_WINDOWS_BITS EQUAL 32)
  add_test(NAME soak COMMAND replay_host ${CMAKE_BINARY_DIR}/pt_Incoming.dll --soak 100000
    ${PT_CORPORA})
  set_tests_properties(soak PROPERTIES TIMEOUT 600)
endif()
set_tests_properties(fuzz_corpora PROPERTIES TIMEOUT 300)
