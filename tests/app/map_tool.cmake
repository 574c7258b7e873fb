# kestrova-map from the outside: every shipped map checks clean, each broken fixture fails with
# a line naming its fault, and bad input gets one line and exit status 2.
#   cmake -DTOOL=<kestrova-map> -DFIXTURES=<tests/fixtures/maps> -DDATA=<data> -DWORK=<dir> -P map_tool.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures "")

function(expect_run expect_rc expect_text)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc)
    set(failures "${failures}kestrova-map ${ARGN}: exit ${rc}, expected ${expect_rc}\n${out}${err}\n" PARENT_SCOPE)
    return()
  endif()
  if(NOT "${out}${err}" MATCHES "${expect_text}")
    set(failures "${failures}kestrova-map ${ARGN}: output does not say '${expect_text}':\n${out}${err}\n" PARENT_SCOPE)
  endif()
  if(expect_rc EQUAL 2)
    string(REGEX MATCHALL "\n" lines "${err}")
    list(LENGTH lines n)
    if(NOT n EQUAL 1 OR NOT out STREQUAL "")
      set(failures "${failures}kestrova-map ${ARGN}: bad input should give one line on stderr, gave:\n${out}${err}\n" PARENT_SCOPE)
    endif()
  endif()
endfunction()

file(GLOB maps ${DATA}/Level/Level*.xml)
list(FILTER maps EXCLUDE REGEX "LevelInfo")
list(LENGTH maps count)
if(count LESS 103)
  set(failures "${failures}only ${count} maps in ${DATA}/Level, the catalog has 103 levels\n")
endif()
expect_run(0 ": ok: " check ${maps})

expect_run(0 "good.xml: ok: 4 pieces \\(Coin 1, FinishLine 1, Road20 1, StartLine 1\\), road 80 m, start line yes, finish line yes"
           check ${FIXTURES}/good.xml)
expect_run(1 "overlap.xml: piece 2 \\(Road20\\) and piece 3 \\(Road20\\) overlap" check ${FIXTURES}/overlap.xml)
expect_run(1 "no_finish.xml: the map has no finish line" check ${FIXTURES}/no_finish.xml)
expect_run(1 "no_start.xml: the map has no start line" check ${FIXTURES}/no_start.xml)
expect_run(1 "gap.xml: the road breaks after piece 2 \\(Road20\\): a gap of 15.0 m" check ${FIXTURES}/gap.xml)
expect_run(1 "unknown_piece.xml: piece 3 \\(Loop\\) is not a piece the game knows" check ${FIXTURES}/unknown_piece.xml)
# One broken map among good ones fails the whole check.
expect_run(1 "good.xml: ok" check ${FIXTURES}/good.xml ${FIXTURES}/gap.xml)

expect_run(2 "cannot read the file" check ${WORK}/missing.xml)
expect_run(2 "not a level map: 'one' in element <x> is not a number" check ${FIXTURES}/not_a_map.xml)
expect_run(2 "Difficulty|difficulty" generate --difficulty zero)
expect_run(2 "" frobnicate)

# The generator: the same seed gives the same map, written where asked and checked clean.
expect_run(0 "road [0-9]+ m" generate --difficulty 40 --seed 7 --out ${WORK}/a.xml)
expect_run(0 "road [0-9]+ m" generate --difficulty 40 --seed 7 --out ${WORK}/b.xml)
file(READ ${WORK}/a.xml a)
file(READ ${WORK}/b.xml b)
if(NOT a STREQUAL b)
  set(failures "${failures}the same seed gave two different maps\n")
endif()
expect_run(0 ": ok: " check ${WORK}/a.xml)
expect_run(0 "\"jumps\":[1-9]" stats ${WORK}/a.xml)
# A folder that cannot be written: one line, nothing left behind.
file(WRITE ${WORK}/not-a-folder "x")
expect_run(2 "cannot create" generate --difficulty 4 --out ${WORK}/not-a-folder/Level6.xml)

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
