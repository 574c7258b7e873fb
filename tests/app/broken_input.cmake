# Broken input from the outside: maps, the catalog, the record and the save store, each given to the
# built game. Every one ends with one clear line and a documented exit status, and nothing the player
# had stored is changed by it.
#   cmake -DKESTROVA=<game> -DRECORD_TOOL=<kestrova-record> -DDATA=<data dir> -DWORK=<scratch>
#         -DPART=maps|record|store -P broken_input.cmake

foreach(var KESTROVA RECORD_TOOL DATA WORK PART)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "broken_input.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

# game(<name> <expected status> <stdout regex or ""> <stderr regex or ""> args...)
function(game name expected out_regex err_regex)
  execute_process(COMMAND ${RUN_AS} "${KESTROVA}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(problem "")
  if(NOT rc STREQUAL "${expected}")
    set(problem "exit status ${rc}, expected ${expected}")
  elseif(out_regex AND NOT out MATCHES "${out_regex}")
    set(problem "stdout does not match ${out_regex}")
  elseif(err_regex AND NOT err MATCHES "${err_regex}")
    set(problem "stderr does not match ${err_regex}")
  elseif(err MATCHES "Sanitizer|runtime error|terminate called")
    set(problem "the sanitizers or the runtime complained")
  endif()
  if(problem)
    set(failures "${failures}${name}: ${problem}\nstdout: ${out}\nstderr: ${err}\n" PARENT_SCOPE)
  endif()
  set(${name}_err "${err}" PARENT_SCOPE)
endfunction()

# A data folder of our own whose level 1 map (Level3) is the given text; "" removes the map.
function(data_with_map name text)
  set(dir "${WORK}/data-${name}")
  file(COPY "${DATA}/" DESTINATION "${dir}")
  if(text STREQUAL "")
    file(REMOVE "${dir}/Level/Level3.xml")
  else()
    file(WRITE "${dir}/Level/Level3.xml" "${text}")
  endif()
endfunction()

set(level_run --headless --level 1 --autopilot --seconds 60)

if(PART STREQUAL "maps")
# ---- maps that cannot be played: headless, the run ends at once with "error" and status 3 ----------
data_with_map(missing "")
data_with_map(not_xml "<LevelData><Pieces><ps>")
data_with_map(no_pieces "<LevelData><FinishTime>0</FinishTime><Pieces /></LevelData>")
data_with_map(no_start "<LevelData><Pieces><ps><p><x>0</x><y>0</y><z>0</z></p><n>Road20</n></ps></Pieces></LevelData>")
foreach(name missing not_xml no_pieces no_start)
  game(map_${name} 3 "\"result\":\"error\"" "" ${level_run} --data "${WORK}/data-${name}" --save-dir "${WORK}/save-${name}")
endforeach()
if(NOT map_missing_err MATCHES "Level/Level3 does not exist")
  string(APPEND failures "map_missing: the log does not say the map is missing: ${map_missing_err}\n")
endif()

# ---- pieces far off the track are skipped, and the level is played on the rest --------------------
file(READ "${DATA}/Level/Level3.xml" level3)
string(REPLACE "<Pieces>"
  "<Pieces><ps><p><x>1e30</x><y>0</y><z>0</z></p><n>Road20</n></ps><ps><p><x>0</x><y>-INF</y><z>0</z></p><n>Coin</n></ps><ps><r><x>NaN</x></r><n>Road20</n></ps>"
  far_off "${level3}")
data_with_map(far_off "${far_off}")
game(map_far_off 0 "\"result\":\"finished\"" "Piece out of range : Road20 \\(piece 1: position.x is 1e\\+30"
     ${level_run} --data "${WORK}/data-far_off" --save-dir "${WORK}/save-far_off")

endif()

if(PART STREQUAL "record")
# ---- a catalog that cannot be read ---------------------------------------------------------------
file(COPY "${DATA}/" DESTINATION "${WORK}/data-catalog")
file(WRITE "${WORK}/data-catalog/Level/LevelInfo.xml" "<Levels><LevelInfoElements><LevelInfo>")
game(catalog_broken 2 "" "^kestrova: --level: there is no level 1[^\n]*\n$" ${level_run} --data "${WORK}/data-catalog"
     --save-dir "${WORK}/save-catalog")

# ---- a record whose car and level the catalogs do not know --------------------------------------
set(save "${WORK}/save-record")
file(WRITE "${WORK}/unknown.json" "{\"currentCar\": 99, \"currentLevel\": 77}")
execute_process(COMMAND "${RECORD_TOOL}" put --save-dir "${save}" INPUT_FILE "${WORK}/unknown.json" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  string(APPEND failures "kestrova-record put of unknown.json: ${rc}\n")
endif()
game(record_unknown_car 0 "\"result\":\"finished\"" "The saved current car 99 is not in the car catalog"
     ${level_run} --save-dir "${save}")
execute_process(COMMAND "${RECORD_TOOL}" show --save-dir "${save}" RESULT_VARIABLE rc OUTPUT_VARIABLE json)
string(JSON car GET "${json}" currentCar)
if(NOT car EQUAL 1)
  string(APPEND failures "the repaired record was not saved: currentCar ${car}\n")
endif()

endif()

if(PART STREQUAL "store")
# ---- save stores the game may not read or write ------------------------------------------------------
# Root reads and writes any file, so as root these runs are made as the user "nobody".
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(SETPRIV setpriv)
set(store_tests ON)
if(uid STREQUAL "0")
  if(SETPRIV)
    set(RUN_AS "${SETPRIV}" --reuid=65534 --regid=65534 --clear-groups)
    # The build may lie where that user cannot reach it.
    execute_process(COMMAND ${RUN_AS} "${KESTROVA}" --help RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
      set(store_tests OFF)
      message(STATUS "SKIPPED: the user nobody cannot run ${KESTROVA}")
    endif()
  else()
    set(store_tests OFF)
    message(STATUS "SKIPPED: the store permission checks need setpriv when run as root")
  endif()
endif()

if(store_tests)
  foreach(kind unreadable readonly)
    set(store "${WORK}/store-${kind}")
    set(run_as_user "${RUN_AS}")
    set(RUN_AS "")
    game(make_${kind} 0 "" "" --headless --frames 5 --save-dir "${store}")
    set(RUN_AS "${run_as_user}")
    if(uid STREQUAL "0")
      execute_process(COMMAND chown -R 65534:65534 "${store}")
    endif()
  endforeach()

  # No permission to read it: one line, status 2, and the store exactly as it was.
  set(store "${WORK}/store-unreadable")
  file(SHA256 "${store}/prefs.db" before)
  execute_process(COMMAND chmod 000 "${store}/prefs.db")
  game(store_unreadable 2 "" "^kestrova: cannot open the save store[^\n]*Permission denied[^\n]*\n$"
       --headless --frames 5 --save-dir "${store}")
  file(CHMOD "${store}/prefs.db" PERMISSIONS OWNER_READ OWNER_WRITE)
  file(SHA256 "${store}/prefs.db" after)
  file(GLOB kept "${store}/prefs.db.unreadable-*")
  if(NOT before STREQUAL after OR kept)
    string(APPEND failures "store_unreadable: the store was changed or moved aside\n")
  endif()

  # Read-only: the level is played to its end, each failed save is told, nothing is written.
  set(store "${WORK}/store-readonly")
  file(SHA256 "${store}/prefs.db" before)
  file(CHMOD "${store}/prefs.db" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
  game(store_readonly 0 "\"result\":\"finished\"" "The player record could not be saved: " ${level_run} --save-dir "${store}")
  file(SHA256 "${store}/prefs.db" after)
  if(NOT before STREQUAL after)
    string(APPEND failures "store_readonly: the read-only store was changed\n")
  endif()
endif()

endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
