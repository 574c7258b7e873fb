# Proves the stored record against the platform's own binary formatter (Mono):
#   1. the golden records under tests/fixtures/records are what Mono writes today;
#   2. Mono reads every record our writer produces from those members, member by member.
# Run as: cmake -DMCS=... -DMONO=... -DTOOL=<kestrova-record> -DSOURCE=<RecordInterop.cs>
#               -DFIXTURES=<tests/fixtures/records> -DWORK=<scratch dir> -P record_interop.cmake

foreach(var MCS MONO TOOL SOURCE FIXTURES WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "record_interop.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/golden")
# Mono wants a writable home for its settings.
set(ENV{HOME} "${WORK}/home")

execute_process(COMMAND "${MCS}" -out:${WORK}/Kestrova.exe "${SOURCE}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mcs failed (${rc}):\n${out}${err}")
endif()

execute_process(COMMAND "${MONO}" "${WORK}/Kestrova.exe" generate "${WORK}/golden"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mono generate failed (${rc}):\n${out}${err}")
endif()

set(failures "")
foreach(name default played variety)
  foreach(ext b64 json)
    file(READ "${WORK}/golden/${name}.${ext}" fresh)
    file(READ "${FIXTURES}/${name}.${ext}" committed)
    if(NOT fresh STREQUAL committed)
      string(APPEND failures "fixture ${name}.${ext} differs from what Mono writes now (regenerate it, see README.md)\n")
    endif()
  endforeach()

  # Our writer, fed the members Mono serialised...
  execute_process(COMMAND "${TOOL}" encode
    INPUT_FILE "${FIXTURES}/${name}.json" OUTPUT_FILE "${WORK}/ours-${name}.b64"
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(APPEND failures "kestrova-record encode ${name}.json failed (${rc}): ${err}\n")
    continue()
  endif()
  # ...must give a record that Mono loads with every member equal.
  execute_process(COMMAND "${MONO}" "${WORK}/Kestrova.exe" check "${WORK}/ours-${name}.b64" "${FIXTURES}/${name}.json"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${out}")
  if(NOT rc EQUAL 0)
    string(APPEND failures "Mono does not read our ${name} record as expected:\n${err}\n")
  endif()

  # Where the golden record names each text once, our bytes are Mono's bytes.
  if(NOT name STREQUAL "variety")
    file(READ "${WORK}/ours-${name}.b64" ours)
    file(READ "${FIXTURES}/${name}.b64" theirs)
    if(NOT ours STREQUAL theirs)
      string(APPEND failures "our ${name} record is not byte for byte Mono's\n")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
