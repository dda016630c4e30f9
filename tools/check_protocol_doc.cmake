# Keeps docs/protocol.md in step with include/pt_module.h:
#   cmake -DHEADER=include/pt_module.h -DDOC=docs/protocol.md -P tools/check_protocol_doc.cmake
# - every constant the header defines ("PT_NAME = value" in its enums) is named in the reference;
# - every PT_ name the reference mentions in one of the header's families exists in the header;
# - every value the reference gives a constant, as a table row "| value | `PT_NAME` |" or as the
#   text "`PT_NAME` = value", is the header's value.
# Each disagreement is listed; any makes the check fail. With -DNAMES_ONLY=ON (a document that
# is not the reference, such as docs/host-guide.md) the first check is left out.
cmake_minimum_required(VERSION 3.25)
file(READ "${HEADER}" header)
file(READ "${DOC}" doc)
set(number "-?(0x[0-9A-Fa-f]+|[0-9]+)")
set(problems "")

# The header's constants and their values.
string(REGEX MATCHALL "PT_[A-Z0-9_]+ =[ \t\r\n]*${number}" definitions "${header}")
set(names "")
foreach(definition IN LISTS definitions)
  string(REGEX REPLACE "^(PT_[A-Z0-9_]+) =[ \t\r\n]*(${number})$" "\\1;\\2" pair "${definition}")
  list(GET pair 0 name)
  list(GET pair 1 value)
  math(EXPR value "${value}")
  set(value_${name} "${value}")
  list(APPEND names "${name}")
endforeach()
list(LENGTH names count)
if(count LESS 100)
  message(FATAL_ERROR "${HEADER}: found only ${count} constants; is it the module's header?")
endif()

# Every constant is named in the reference.
foreach(name IN LISTS names)
  if(NAMES_ONLY)
    break()
  endif()
  string(FIND "${doc}" "`${name}`" at)
  if(at EQUAL -1)
    string(APPEND problems "  ${name} (= ${value_${name}}) is not in the reference\n")
  endif()
endforeach()

# Every name the reference mentions in one of the header's families (PT_M_, PT_RC_, ...) is the
# header's; other PT_ names (environment variables, for one) are not the header's business.
set(families "")
foreach(name IN LISTS names)
  string(REGEX MATCH "^PT_[A-Z]+_" family "${name}")
  list(APPEND families "${family}")
endforeach()
list(REMOVE_DUPLICATES families)
string(REGEX MATCHALL "`PT_[A-Za-z0-9_]+`" mentioned "${doc}")
list(REMOVE_DUPLICATES mentioned)
foreach(quoted IN LISTS mentioned)
  string(REPLACE "`" "" name "${quoted}")
  string(REGEX MATCH "^PT_[A-Z]+_" family "${name}")
  if(NOT DEFINED value_${name} AND family IN_LIST families)
    string(REGEX MATCH "[^A-Za-z0-9_]${name}[^A-Za-z0-9_]" found "${header}")
    if(NOT found)
      string(APPEND problems "  ${name} is in the reference but not in the header\n")
    endif()
  endif()
endforeach()

# The values the reference gives.
macro(check_value name value where)
  math(EXPR given "${value}")
  if(NOT DEFINED value_${name})
    string(APPEND problems "  ${where}: ${name} is not a constant of the header\n")
  elseif(NOT given EQUAL value_${name})
    string(APPEND problems "  ${where}: ${name} is ${value_${name}} in the header, ${value} here\n")
  endif()
endmacro()
string(REGEX MATCHALL "\n\\| *${number} *\\| *`PT_[A-Z0-9_]+`" rows "${doc}")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\n\\| *(${number}) *\\| *`(PT_[A-Z0-9_]+)`$" "\\1;\\3" pair "${row}")
  list(GET pair 0 value)
  list(GET pair 1 name)
  check_value("${name}" "${value}" "table row")
endforeach()
string(REGEX MATCHALL "`PT_[A-Z0-9_]+` = ${number}" sentences "${doc}")
foreach(sentence IN LISTS sentences)
  string(REGEX REPLACE "^`(PT_[A-Z0-9_]+)` = (${number})$" "\\1;\\2" pair "${sentence}")
  list(GET pair 0 name)
  list(GET pair 1 value)
  check_value("${name}" "${value}" "text")
endforeach()

if(problems)
  message(FATAL_ERROR "${DOC} and ${HEADER} disagree:\n${problems}")
endif()
list(LENGTH rows row_count)
list(LENGTH sentences sentence_count)
if(NAMES_ONLY)
  message(STATUS "${DOC}: every name is the header's; ${row_count} table rows and "
    "${sentence_count} values agree")
else()
  message(STATUS "${count} constants, all named in the reference; ${row_count} table rows and "
    "${sentence_count} values agree")
endif()
