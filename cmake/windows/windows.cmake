# The Windows build (tools/windows.sh): pt_Incoming.dll from the same sources with mingw-w64, its
# exports by plain name through a .def file (stdcall on 32-bit), the panel templates and a version
# as resources, and the tests that run under Wine. With a Qt 6 for Windows found the module has
# its forms; without one it is built windowless: no form, and the form messages are answered as
# by a module without one. Included from the top-level CMakeLists.txt when WIN32.

enable_language(RC)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(PT_WINDOWS_BITS 32)
else()
  set(PT_WINDOWS_BITS 64)
endif()

# The C and C++ run-time and the thread library are linked in: the DLL and the test programs
# need nothing beside the system's own libraries (KERNEL32, msvcrt).
add_link_options(-static -static-libgcc -static-libstdc++)

find_package(Qt6 QUIET COMPONENTS Widgets)
pt_layer(platform)
pt_layer(support pt_platform)
pt_layer(wire pt_support)
pt_layer(registry pt_wire)
pt_layer(blank pt_registry)
pt_layer(tariff pt_registry)
pt_layer(incoming pt_blank pt_tariff)
if(Qt6_FOUND)
  message(STATUS "Windows forms: Qt ${Qt6_VERSION}")
  pt_layer(ui pt_incoming Qt6::Widgets)
  pt_layer(forms pt_ui)
  pt_layer(module pt_forms)
  set_target_properties(pt_ui pt_forms PROPERTIES AUTOMOC ON)
  set(PT_MODULE_LIBS Qt6::Widgets)
else()
  message(STATUS "Windows forms: no Qt 6 for the target, the module is built without windows")
  file(GLOB PT_MODULE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/module/*.cpp)
  list(REMOVE_ITEM PT_MODULE_SOURCES ${PROJECT_SOURCE_DIR}/src/module/module_windows.cpp)
  add_library(pt_module OBJECT ${PT_MODULE_SOURCES}
    ${PROJECT_SOURCE_DIR}/src/module/windowless/module_windows.cpp)
  target_link_libraries(pt_module PUBLIC pt_usage pt_warnings pt_incoming)
  list(APPEND PT_LAYER_OBJECTS $<TARGET_OBJECTS:pt_module>)
  set(PT_MODULE_LIBS "")
endif()

add_library(pt_core STATIC ${PT_LAYER_OBJECTS})
target_link_libraries(pt_core PUBLIC pt_usage pt_warnings ${PT_MODULE_LIBS})

# pt_Incoming.dll, its exports named by the .def file alone.
set(PT_STDCALL_20 "")
set(PT_STDCALL_16 "")
set(PT_STDCALL_4 "")
if(PT_WINDOWS_BITS EQUAL 32)
  set(PT_STDCALL_20 "@20")
  set(PT_STDCALL_16 "@16")
  set(PT_STDCALL_4 "@4")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/pt_Incoming.def.in ${CMAKE_BINARY_DIR}/generated/pt_Incoming.def
  @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.rc.in ${CMAKE_BINARY_DIR}/generated/version.rc @ONLY)
add_library(pt_Incoming SHARED ${PT_LAYER_OBJECTS} ${CMAKE_BINARY_DIR}/generated/pt_Incoming.def
  ${CMAKE_BINARY_DIR}/generated/version.rc ${CMAKE_BINARY_DIR}/generated/panel_templates.rc)
target_link_libraries(pt_Incoming PRIVATE pt_usage pt_warnings ${PT_MODULE_LIBS})
set_target_properties(pt_Incoming PROPERTIES PREFIX "" OUTPUT_NAME pt_Incoming SUFFIX ".dll"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The 32-bit stdcall exports are named PT_Initialize@20 inside the library; the .def file gives
# them their plain names. Nothing else is exported.
target_link_options(pt_Incoming PRIVATE -Wl,--no-undefined $<$<CONFIG:Release,MinSizeRel>:-s>)
include(cmake/panel_templates.cmake)

if(PT_BUILD_TESTS)
  enable_testing()
  include(${CMAKE_CURRENT_LIST_DIR}/windows_tests.cmake)
endif()
