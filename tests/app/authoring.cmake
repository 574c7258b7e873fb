# The map authoring scene driven by a replayed input recording, headless: a layout of a few
# pieces is laid (with a delete, an undo and a redo), saved, loaded back from its file and
# test-driven to the finish, then the editor is back. The saved map checks clean. A second run
# whose map file cannot be replaced reports it in one line and carries on.
#   cmake -DKESTROVA=... -DMAP_TOOL=... -DDATA=<data> -DINPUTS=<layout.jsonl> -DWORK=<dir> -P authoring.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data/Level)
file(COPY ${DATA}/Level/LevelInfo.xml DESTINATION ${WORK}/data/Level)
set(cmd ${KESTROVA} --headless --scene MapAuthoring --map 200 --data ${WORK}/data --replay-inputs ${INPUTS}
        --frames 900 --verbose)
execute_process(COMMAND ${cmd} --save-dir ${WORK}/save RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "authoring run: exit ${rc}\n${out}${err}")
endif()
foreach(line "Placed StartLine \\(1 pieces\\)" "Deleted CurveRight" "Undone \\(4 pieces\\)" "Redone \\(3 pieces\\)"
             "Map saved: .*Level200.xml \\(5 pieces\\)" "Map 200 loaded: 5 pieces" "Finish level"
             "Back to editing. Finish in")
  if(NOT err MATCHES "${line}")
    message(FATAL_ERROR "the authoring run did not log '${line}':\n${err}")
  endif()
endforeach()
if(err MATCHES "\\[error\\]")
  message(FATAL_ERROR "the authoring run logged an error:\n${err}")
endif()
execute_process(COMMAND ${MAP_TOOL} check ${WORK}/data/Level/Level200.xml RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "ok: 5 pieces \\(FinishLine 1, Road40 3, StartLine 1\\), road 180 m")
  message(FATAL_ERROR "the saved map does not check: ${out}")
endif()

# The map file cannot be replaced (a folder stands in its place): one line, the run goes on.
file(REMOVE ${WORK}/data/Level/Level200.xml)
file(MAKE_DIRECTORY ${WORK}/data/Level/Level200.xml/kept)
execute_process(COMMAND ${cmd} --save-dir ${WORK}/save2 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "authoring run without a writable map: exit ${rc}\n${out}${err}")
endif()
string(REGEX MATCHALL "Map not saved: [^\n]*" lines "${err}")
list(LENGTH lines n)
if(NOT n EQUAL 1 OR NOT IS_DIRECTORY ${WORK}/data/Level/Level200.xml/kept)
  message(FATAL_ERROR "expected one 'Map not saved' line and the old entry intact:\n${err}")
endif()
file(GLOB leftovers ${WORK}/data/Level/.Level200*)
if(leftovers)
  message(FATAL_ERROR "a temporary file was left behind: ${leftovers}")
endif()
