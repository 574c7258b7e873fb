# An autopilot run recorded and then replayed gives the same summary and byte-identical
# telemetry.
#   cmake -DKESTROVA=path -DWORK=dir -DLEVEL=n -P replay_matches.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/a ${WORK}/b)
execute_process(COMMAND ${KESTROVA} --headless --level ${LEVEL} --autopilot --save-dir ${WORK}/a
                        --record-inputs ${WORK}/inputs.jsonl --telemetry ${WORK}/a.jsonl
                RESULT_VARIABLE rc1 OUTPUT_VARIABLE out1 ERROR_VARIABLE err1)
execute_process(COMMAND ${KESTROVA} --headless --level ${LEVEL} --replay-inputs ${WORK}/inputs.jsonl
                        --save-dir ${WORK}/b --telemetry ${WORK}/b.jsonl
                RESULT_VARIABLE rc2 OUTPUT_VARIABLE out2 ERROR_VARIABLE err2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "exit status ${rc1} / ${rc2}\n${err1}\n${err2}")
endif()
if(NOT out1 MATCHES "\"result\":\"finished\"")
  message(FATAL_ERROR "the autopilot did not finish level ${LEVEL}: ${out1}")
endif()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "summaries differ:\n${out1}${out2}")
endif()
file(READ ${WORK}/a.jsonl ta)
file(READ ${WORK}/b.jsonl tb)
if(NOT ta STREQUAL tb)
  message(FATAL_ERROR "telemetry differs between the run and its replay")
endif()
string(LENGTH "${ta}" n)
if(n LESS 1000)
  message(FATAL_ERROR "telemetry is suspiciously short (${n} bytes)")
endif()
