# Tests that run other programs: the record tool from the outside, and the stored record against the
# platform's own formatter (Mono). Included from tests/CMakeLists.txt.

if(TARGET kestrova-record)
  add_test(NAME core.record_tool_errors
    COMMAND ${CMAKE_COMMAND}
      -DTOOL=$<TARGET_FILE:kestrova-record>
      -DFIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/records
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/record_tool_check
      -P ${CMAKE_CURRENT_SOURCE_DIR}/interop/record_tool_check.cmake)
  set_tests_properties(core.record_tool_errors PROPERTIES LABELS core)

  find_program(KESTROVA_MCS mcs)
  find_program(KESTROVA_MONO mono)
  if(KESTROVA_MCS AND KESTROVA_MONO)
    add_test(NAME core.record_interop
      COMMAND ${CMAKE_COMMAND}
        -DMCS=${KESTROVA_MCS} -DMONO=${KESTROVA_MONO}
        -DTOOL=$<TARGET_FILE:kestrova-record>
        -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/interop/RecordInterop.cs
        -DFIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/records
        -DWORK=${CMAKE_CURRENT_BINARY_DIR}/record_interop
        -P ${CMAKE_CURRENT_SOURCE_DIR}/interop/record_interop.cmake)
    set_tests_properties(core.record_interop PROPERTIES LABELS core)
  else()
    # Without Mono the proof cannot run; it shows as skipped, not as passed or failed.
    add_test(NAME core.record_interop
      COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: mcs and mono are needed for the interop test")
    set_tests_properties(core.record_interop PROPERTIES LABELS core SKIP_REGULAR_EXPRESSION "SKIPPED:")
  endif()
endif()

if(TARGET kestrova-map)
  add_test(NAME content.map_tool
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:kestrova-map> -DFIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/maps
            -DDATA=${CMAKE_SOURCE_DIR}/data -DWORK=${CMAKE_CURRENT_BINARY_DIR}/map_tool_check
            -P ${CMAKE_CURRENT_SOURCE_DIR}/app/map_tool.cmake)
  set_tests_properties(content.map_tool PROPERTIES LABELS content)
endif()

if(TARGET kestrova-map AND TARGET kestrova)
  add_test(NAME app.map_authoring_replay
    COMMAND ${CMAKE_COMMAND} -DKESTROVA=$<TARGET_FILE:kestrova> -DMAP_TOOL=$<TARGET_FILE:kestrova-map>
            -DDATA=${CMAKE_SOURCE_DIR}/data -DINPUTS=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/authoring/layout.jsonl
            -DWORK=${CMAKE_BINARY_DIR}/test-saves/authoring -P ${CMAKE_CURRENT_SOURCE_DIR}/app/authoring.cmake)
  set_tests_properties(app.map_authoring_replay PROPERTIES LABELS app ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()
