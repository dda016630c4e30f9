# The information-panel templates the module carries (PT_FindResource). templates/panel/ holds
# them as UTF-8 sources: page.html, the page every template shares (head, style, body), one
# paragraph per kind of template under paragraphs/, and variants.txt, which names each template's
# paragraph with its font sizes and differences per screen width. At build time the 42 documents
# are put together, converted to Windows-1251 and written as byte arrays into a generated source
# of the object library pt_panel_templates, whose objects go into pt_Incoming and pt_core; the
# Windows library also carries them as resources (generated/panel_templates.rc).
#
# Included from the top-level CMakeLists.txt. The same file run as a script (cmake -P) is the
# generator; it fails the build on a malformed variants.txt, a marker a template cannot fill or a
# character Windows-1251 does not have.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode. In: PANEL_SOURCE_DIR, PANEL_WORK_DIR, PANEL_OUTPUT, PANEL_RC, ICONV.
  cmake_minimum_required(VERSION 3.25)
  set(widths 800 1024 1280)
  set(known_differences bold-paragraph plain-status empty-paragraph)
  string(REPEAT "." 80 sixteenBytes)  # "0x..," sixteen times: a line of the generated arrays

  function(read_source path out)
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${path}: missing")
    endif()
    file(READ "${path}" text)
    string(REPLACE "\r" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()

  read_source("${PANEL_SOURCE_DIR}/page.html" page)
  file(STRINGS "${PANEL_SOURCE_DIR}/variants.txt" rows)

  set(arrays "")
  set(entries "")
  set(resources "")
  foreach(row IN LISTS rows)
    string(STRIP "${row}" row)
    if(row STREQUAL "" OR row MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
    list(LENGTH fields count)
    if(count LESS 8)
      message(FATAL_ERROR "variants.txt: too few columns: ${row}")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 kind)
    list(SUBLIST fields 2 3 bodySizes)
    list(SUBLIST fields 5 3 infoSizes)
    set(differences "")
    if(count GREATER 8)
      list(SUBLIST fields 8 -1 differences)
    endif()
    read_source("${PANEL_SOURCE_DIR}/paragraphs/${kind}.html" source)

    foreach(index RANGE 2)
      list(GET widths ${index} width)
      list(GET bodySizes ${index} bodySize)
      list(GET infoSizes ${index} infoSize)
      if(NOT bodySize MATCHES "^[0-9]+$" OR NOT infoSize MATCHES "^([0-9]+|-)$")
        message(FATAL_ERROR "variants.txt: ${name}: bad font size")
      endif()

      # This width's differences: "WIDTH:difference,difference".
      set(flags "")
      foreach(item IN LISTS differences)
        if(NOT item MATCHES "^([0-9]+):([a-z,-]+)$")
          message(FATAL_ERROR "variants.txt: ${name}: bad difference ${item}")
        endif()
        set(itemWidth "${CMAKE_MATCH_1}")
        string(REPLACE "," ";" itemFlags "${CMAKE_MATCH_2}")
        foreach(flag IN LISTS itemFlags)
          if(NOT flag IN_LIST known_differences)
            message(FATAL_ERROR "variants.txt: ${name}: unknown difference ${flag}")
          endif()
        endforeach()
        if(itemWidth STREQUAL width)
          list(APPEND flags ${itemFlags})
        endif()
      endforeach()

      set(paragraph "${source}")
      if(infoSize STREQUAL "-")
        if(paragraph MATCHES "@INFO_FONT_SIZE@")
          message(FATAL_ERROR "variants.txt: ${name}: paragraph ${kind} needs an info line size")
        endif()
      else()
        if(NOT paragraph MATCHES "@INFO_FONT_SIZE@")
          message(FATAL_ERROR "variants.txt: ${name}: paragraph ${kind} has no info line")
        endif()
        string(REPLACE "@INFO_FONT_SIZE@" "${infoSize}" paragraph "${paragraph}")
      endif()
      if("plain-status" IN_LIST flags)
        set(boldStatus "<b>%Account_Status[]</b>")
        string(FIND "${paragraph}" "${boldStatus}" at)
        if(at LESS 0)
          message(FATAL_ERROR "${kind}.html: no bold status for ${name} to make plain")
        endif()
        string(REPLACE "${boldStatus}" "%Account_Status[]" paragraph "${paragraph}")
      endif()
      if("empty-paragraph" IN_LIST flags)
        set(paragraph "")
      elseif("bold-paragraph" IN_LIST flags)
        set(paragraph "<b>\n${paragraph}</b>")
      else()
        set(paragraph "\n${paragraph}")
      endif()

      string(REPLACE "@BODY_FONT_SIZE@" "${bodySize}" document "${page}")
      string(REPLACE "@PARAGRAPH@" "${paragraph}" document "${document}")
      string(REGEX MATCH "@[A-Z_]+@" left "${document}")
      if(NOT left STREQUAL "")
        message(FATAL_ERROR "${name} ${width}: ${left} not filled")
      endif()

      set(type "TEMPLATE_HTML_${width}")
      set(utf8 "${PANEL_WORK_DIR}/${type}/${name}.utf8.html")
      set(cp1251 "${PANEL_WORK_DIR}/${type}/${name}.html")
      file(WRITE "${utf8}" "${document}")
      execute_process(COMMAND "${ICONV}" -f UTF-8 -t WINDOWS-1251 "${utf8}"
        OUTPUT_FILE "${cp1251}" RESULT_VARIABLE failed ERROR_VARIABLE error)
      if(NOT failed STREQUAL "0")
        message(FATAL_ERROR "${name} ${width}: not Windows-1251: ${error}")
      endif()

      file(READ "${cp1251}" hex HEX)
      string(LENGTH "${hex}" digits)
      math(EXPR size "${digits} / 2")
      string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
      string(REGEX REPLACE "(${sixteenBytes})" "\\1\n    " bytes "${bytes}")
      set(array "k${name}_${width}")
      string(APPEND arrays "// ${type}/${name}\nconstexpr unsigned char ${array}[${size}] = {\n    ${bytes}};\n\n")
      string(APPEND entries "    {\"${type}\", \"${name}\", ${array}, ${size}},\n")
      string(APPEND resources "${name} ${type} \"${cp1251}\"\n")
    endforeach()
  endforeach()

  file(WRITE "${PANEL_OUTPUT}.new"
    "// Generated by cmake/panel_templates.cmake from templates/panel/; do not edit.\n"
    "#include \"module/panel_resources.h\"\n\n"
    "namespace pt {\nnamespace {\n\n${arrays}"
    "constexpr PanelResource kPanelTemplates[] = {\n${entries}};\n\n"
    "}  // namespace\n\n"
    "std::span<const PanelResource> PanelResources() { return kPanelTemplates; }\n\n"
    "}  // namespace pt\n")
  file(COPY_FILE "${PANEL_OUTPUT}.new" "${PANEL_OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${PANEL_OUTPUT}.new")
  # The same documents as the resources of the Windows library, of language 1033 (English, US).
  file(WRITE "${PANEL_RC}.new" "// Generated by cmake/panel_templates.cmake; do not edit.\n"
    "LANGUAGE 9, 1\n${resources}")
  file(COPY_FILE "${PANEL_RC}.new" "${PANEL_RC}" ONLY_IF_DIFFERENT)
  file(REMOVE "${PANEL_RC}.new")
  return()
endif()

find_program(PT_ICONV iconv REQUIRED)
set(PT_PANEL_SOURCE_DIR ${PROJECT_SOURCE_DIR}/templates/panel)
set(PT_PANEL_WORK_DIR ${CMAKE_BINARY_DIR}/generated/panel)
set(PT_PANEL_CPP ${CMAKE_BINARY_DIR}/generated/panel_templates.cpp)
set(PT_PANEL_RC ${CMAKE_BINARY_DIR}/generated/panel_templates.rc)
file(GLOB PT_PANEL_SOURCES CONFIGURE_DEPENDS ${PT_PANEL_SOURCE_DIR}/*.html
  ${PT_PANEL_SOURCE_DIR}/*.txt ${PT_PANEL_SOURCE_DIR}/paragraphs/*.html)

add_custom_command(OUTPUT ${PT_PANEL_CPP} ${PT_PANEL_RC}
  COMMAND ${CMAKE_COMMAND} -DPANEL_SOURCE_DIR=${PT_PANEL_SOURCE_DIR}
    -DPANEL_WORK_DIR=${PT_PANEL_WORK_DIR} -DPANEL_OUTPUT=${PT_PANEL_CPP}
    -DPANEL_RC=${PT_PANEL_RC} -DICONV=${PT_ICONV}
    -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${PT_PANEL_SOURCES} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Information-panel templates (Windows-1251)"
  VERBATIM)

add_library(pt_panel_templates OBJECT ${PT_PANEL_CPP})
target_include_directories(pt_panel_templates PRIVATE ${PROJECT_SOURCE_DIR}/include
  ${PROJECT_SOURCE_DIR}/src)
set_target_properties(pt_panel_templates PROPERTIES CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
if(TARGET pt_warnings)
  target_link_libraries(pt_panel_templates PRIVATE pt_warnings)
endif()

# The templates' objects join the module and the static library once every target of the
# top-level directory is defined, wherever in it they are.
function(pt_panel_templates_attach)
  foreach(target pt_Incoming pt_core)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "panel templates: no target ${target} to put them into")
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_sources(${target} INTERFACE $<TARGET_OBJECTS:pt_panel_templates>)
    else()
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:pt_panel_templates>)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL pt_panel_templates_attach)
