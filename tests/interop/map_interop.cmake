# Maps written by our writer read in the platform's XML serialiser (Mono's XmlSerializer): a
# generated level, a shipped one, and a map with infinities and not-a-number, which our writer
# spells "INF", "-INF" and "NaN". The spelling C and C++ print ("inf") is refused by it, which
# is why the writer never uses it.
#   cmake -DMCS=... -DMONO=... -DMAP_TOOL=... -DSOURCE=<MapInterop.cs> -DFIXTURES=<tests/fixtures/maps>
#         -DDATA=<data> -DWORK=<dir> -P map_interop.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(ENV{HOME} "${WORK}/home")
execute_process(COMMAND "${MCS}" -r:System.Xml.dll -out:${WORK}/MapInterop.exe "${SOURCE}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mcs failed (${rc}):\n${out}${err}")
endif()
execute_process(COMMAND "${MAP_TOOL}" generate --difficulty 60 --seed 3 --out ${WORK}/generated.xml
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kestrova-map generate: ${rc}\n${out}${err}")
endif()
execute_process(COMMAND "${MONO}" ${WORK}/MapInterop.exe ${WORK}/generated.xml ${DATA}/Level/Level60.xml
                        ${FIXTURES}/nonfinite.xml
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Mono could not read our maps (${rc}):\n${out}${err}")
endif()
if(NOT out MATCHES "nonfinite.xml: 2 pieces\n  Road20 \\+inf -inf nan 1\n  Coin 0.1 -?0 1E\\+20 1\n")
  message(FATAL_ERROR "Mono read the non-finite map differently:\n${out}")
endif()
if(NOT out MATCHES "generated.xml: [0-9]+ pieces\n  StartLine 0 0 0 1\n")
  message(FATAL_ERROR "Mono read the generated map differently:\n${out}")
endif()
# The lower-case spelling is not a number to the serialiser.
file(READ ${FIXTURES}/nonfinite.xml text)
string(REPLACE ">INF<" ">inf<" text "${text}")
file(WRITE ${WORK}/lowercase.xml "${text}")
execute_process(COMMAND "${MONO}" ${WORK}/MapInterop.exe ${WORK}/lowercase.xml RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "Mono read 'inf' as a number; the check proves nothing:\n${out}")
endif()
