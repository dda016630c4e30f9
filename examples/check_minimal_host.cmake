# Runs minimal_host against the module (cmake -DHOST=... -DMODULE=... -DWORK_DIR=... -P this; with
# -DEMULATOR=wine for the Windows build) and
# checks that it succeeded and that the state it saved holds what the host answered (order number,
# order time, operator) and what it filled in (the talk duration), each as a line of its own.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
# The module keeps its log beside the host executable: here, in a folder of the test's own.
set(ENV{PT_HOST_EXE} "${WORK_DIR}/minimal_host")
if(EMULATOR)
  # Wine shows the file system as drive Z:, in Windows paths.
  string(REPLACE "/" "\\" host_exe "Z:${WORK_DIR}/minimal_host")
  set(ENV{PT_HOST_EXE} "${host_exe}")
endif()
# Under the sanitizers, LeakSanitizer's options of the tests (PT_LSAN_OPTIONS).
if(LSAN_OPTIONS)
  set(ENV{LSAN_OPTIONS} "${LSAN_OPTIONS}")
endif()
execute_process(COMMAND ${EMULATOR} "${HOST}" "${MODULE}" WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "minimal_host ended with ${status}\n${out}\n${err}")
endif()
# The state's lines end in CR LF; whether the CRs reach us is the platform's business.
string(REPLACE "\r" "" out "${out}")
foreach(line "1=42" "2=20240301103000" "99.-10=12" "22=95")
  string(FIND "${out}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the saved state has no line ${line}:\n${out}")
  endif()
endforeach()
foreach(expected "module started: blank type 3\n" "talk duration: 95 s\n"
    "module stopped after ")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "minimal_host did not say \"${expected}\":\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
