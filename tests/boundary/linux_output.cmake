# The Windows brisela command under wine prints exactly what the Linux build's
# prints: `words` on a few sentences, and `info` on each build's default voice
# database (its "voice:" line names the build's own directory, so that line is
# compared without the directory). Skipped when there is no Linux build.
#
#   cmake -DLINUX_BRISELA=build/brisela -DLAUNCHER=build-win64/wine-run
#         -DWINDOWS_BRISELA=build-win64/brisela.exe -P linux_output.cmake
if(NOT EXISTS "${LINUX_BRISELA}")
  message("SKIPPED: no Linux build of brisela at ${LINUX_BRISELA}")
  return()
endif()

set(sentences
  "El 25/12/2010 a las 10:30 pagué €3,50 por el libro. ¿Vienes mañana?"
  "¡Hola! El Sr. García llegó el 3 de mayo de 1999 con 1.234.567,89 EUR y un 25% más."
  "Son las 7:05, el tren de 2ª clase sale del andén 12 a las 23:59 h, ¿no?")
set(runs)
foreach(s ${sentences})
  list(APPEND runs "words\;${s}")
endforeach()
list(APPEND runs "words\;--lang\;es-US\;05/06/2010 y 1,5 millones" "info")

foreach(run ${runs})
  string(REPLACE "\;" ";" args "${run}")
  execute_process(COMMAND ${LINUX_BRISELA} ${args} RESULT_VARIABLE linux_status OUTPUT_VARIABLE linux_out
                  ERROR_VARIABLE linux_err)
  execute_process(COMMAND ${LAUNCHER} ${WINDOWS_BRISELA} ${args} RESULT_VARIABLE windows_status
                  OUTPUT_VARIABLE windows_out ERROR_VARIABLE windows_err)
  if(args STREQUAL "info")
    string(REGEX REPLACE "\nvoice: [^\n]*\n" "\nvoice: (the build's voices)\n" linux_out "${linux_out}")
    string(REGEX REPLACE "\nvoice: [^\n]*\n" "\nvoice: (the build's voices)\n" windows_out "${windows_out}")
  endif()
  if(NOT linux_status EQUAL windows_status OR NOT linux_out STREQUAL windows_out OR
     NOT linux_err STREQUAL windows_err)
    message(FATAL_ERROR "brisela ${args}:\n--- Linux (status ${linux_status})\n${linux_out}${linux_err}"
                        "--- Windows (status ${windows_status})\n${windows_out}${windows_err}")
  endif()
  string(LENGTH "${linux_out}" n)
  string(REPLACE ";" " " shown "${args}")
  message("same output (${n} bytes): brisela ${shown}")
endforeach()
