# Runs a Windows host program under wine with wine's heap checking and
# tracing on (WINEDEBUG=+heap) and fails when the program fails or when wine
# reports a heap error or warning: a block freed on the wrong heap or twice,
# or written past its end. Used on the C host (tests/c_host).
#
#   cmake "-DCOMMAND=wine-run;c_host.exe;ARGS..." -DLOG=c_host_heap.log -P c_host_heap.cmake
set(ENV{WINEDEBUG} "+heap")
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_FILE ${LOG})
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the host failed (status ${status}); wine's log: ${LOG}")
endif()
file(STRINGS ${LOG} heap_reports REGEX "(err|warn):heap")
list(LENGTH heap_reports count)
if(count GREATER 0)
  list(GET heap_reports 0 first)
  message(FATAL_ERROR "wine reported ${count} heap errors or warnings, the first: ${first}")
endif()
file(STRINGS ${LOG} traced REGEX "trace:heap:Rtl(AllocateHeap|FreeHeap|CreateHeap|DestroyHeap)")
list(LENGTH traced traced_count)
if(traced_count EQUAL 0)
  message(FATAL_ERROR "wine traced no heap call: the check did not run")
endif()
message("no heap error or warning in ${traced_count} traced heap calls")
