# The headless build alone in a folder, asked for a window: one clear line and exit status 1.
#   cmake -DKESTROVA=path -DWORK=dir -P window_missing.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${KESTROVA} DESTINATION ${WORK})
get_filename_component(name ${KESTROVA} NAME)
execute_process(COMMAND ${WORK}/${name} --level 1 --frames 1 --save-dir ${WORK}/saves
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit status ${rc}, expected 1\nstdout: ${out}\nstderr: ${err}")
endif()
if(NOT err MATCHES "^kestrova: cannot open a window: [^\n]*kestrova-window cannot be started: [^\n]*\n$")
  message(FATAL_ERROR "expected one line about the missing windowed program, got:\n${err}")
endif()
if(EXISTS ${WORK}/saves)
  message(FATAL_ERROR "the run touched the save folder before handing over")
endif()
