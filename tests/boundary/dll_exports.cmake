# Reads the plug-in DLL's export and import tables with the target's objdump:
# exactly the three exports, by their plain names, and no DLL imported but
# the system's (the C++ runtime, libgcc and the thread library are linked in).
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DDLL=voice_es_brisela.dll -P dll_exports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} RESULT_VARIABLE status OUTPUT_VARIABLE dump)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# The name pointer table: lines "\t[   0] name" after its heading.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at LESS 0)
  message(FATAL_ERROR "no export name table in ${DLL}")
endif()
string(SUBSTRING "${dump}" ${at} -1 table)
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]*" rows "${table}")
set(names)
foreach(row ${rows})
  string(REGEX REPLACE "\n\t\\[ *[0-9]+\\] " "" name "${row}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
if(NOT names STREQUAL "language_data;register_voice;unregister_voice")
  message(FATAL_ERROR "exports of ${DLL}: '${names}', not language_data, register_voice and unregister_voice")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]*" imports "${dump}")
foreach(line ${imports})
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll MATCHES "^(kernel32|msvcrt|user32|advapi32|ntdll|ucrtbase)\\.dll$|^api-ms-win-")
    message(FATAL_ERROR "${DLL} imports ${dll}, which a host does not have")
  endif()
endforeach()
message("exports: ${names}; imports: ${imports}")
