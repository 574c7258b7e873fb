# Command-line behaviour of the kestrova executable.
set(app_script ${CMAKE_CURRENT_LIST_DIR}/expect_exit.cmake)
set(save_root ${CMAKE_BINARY_DIR}/test-saves)
function(kestrova_cli_test name expect)
  cmake_parse_arguments(ARG "" "STDERR_LINES;STDOUT_MATCH" "ARGS" ${ARGN})
  set(defs -DEXPECT=${expect})
  if(DEFINED ARG_STDERR_LINES)
    list(APPEND defs -DSTDERR_LINES=${ARG_STDERR_LINES})
  endif()
  if(DEFINED ARG_STDOUT_MATCH)
    list(APPEND defs "-DSTDOUT_MATCH=${ARG_STDOUT_MATCH}")
  endif()
  string(REPLACE ";" "|" cmd "$<TARGET_FILE:kestrova>;${ARG_ARGS}")
  add_test(NAME app.${name} COMMAND ${CMAKE_COMMAND} "-DCMD=${cmd}" ${defs} -P ${app_script})
  set_tests_properties(app.${name} PROPERTIES LABELS app ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endfunction()

kestrova_cli_test(headless_frames 0 STDOUT_MATCH "\"frames\":600"
  ARGS --headless --frames 600 --save-dir ${save_root}/frames)
kestrova_cli_test(unknown_flag 2 STDERR_LINES 1 ARGS --bogus)
kestrova_cli_test(bad_number 2 STDERR_LINES 1 ARGS --headless --frames abc)
kestrova_cli_test(bad_size 2 STDERR_LINES 1 ARGS --size 12by7)
kestrova_cli_test(bad_now 2 STDERR_LINES 1 ARGS --headless --frames 1 --now yesterday --save-dir ${save_root}/now)
kestrova_cli_test(unknown_scene 2 STDERR_LINES 1 ARGS --headless --frames 1 --scene Nowhere --save-dir ${save_root}/scene)
kestrova_cli_test(help 0 ARGS --help)
kestrova_cli_test(save_dir_not_a_folder 2 STDERR_LINES 1 ARGS --headless --frames 1 --save-dir /dev/null/kestrova)
kestrova_cli_test(missing_data_folder 2 STDERR_LINES 1
  ARGS --headless --frames 1 --data ${save_root}/no-such-data --save-dir ${save_root}/nodata)
kestrova_cli_test(bad_ads 2 STDERR_LINES 1 ARGS --headless --frames 1 --ads sometimes --save-dir ${save_root}/ads)
kestrova_cli_test(unknown_map 2 STDERR_LINES 1 ARGS --headless --frames 1 --map Nowhere --save-dir ${save_root}/map)
kestrova_cli_test(showcase_map 0 STDOUT_MATCH "\"result\":\"finished\""
  ARGS --headless --level 1 --map Showcase --autopilot --save-dir ${save_root}/showcase)
kestrova_cli_test(ads_nofill 0 STDOUT_MATCH "\"frames\":60" ARGS --headless --frames 60 --ads nofill --save-dir ${save_root}/ads)

# The headless build hands a windowed run to the windowed program beside it; without one it says so.
add_test(NAME app.window_program_missing
         COMMAND ${CMAKE_COMMAND} -DKESTROVA=$<TARGET_FILE:kestrova> -DWORK=${save_root}/window_missing
                 -P ${CMAKE_CURRENT_LIST_DIR}/window_missing.cmake)
set_tests_properties(app.window_program_missing PROPERTIES LABELS app)

set(twice_cmd "$<TARGET_FILE:kestrova>|--headless|--seconds|3|--save-dir|${save_root}/twice")
add_test(NAME app.headless_repeats COMMAND ${CMAKE_COMMAND} "-DCMD=${twice_cmd}" -P ${CMAKE_CURRENT_LIST_DIR}/same_twice.cmake)
set_tests_properties(app.headless_repeats PROPERTIES LABELS app ENVIRONMENT "SDL_AUDIODRIVER=dummy")

# Levels 1 to 3 finish under the autopilot, and each run replays exactly from its recording.
foreach(level 1 2 3)
  add_test(NAME app.replay_level${level}
           COMMAND ${CMAKE_COMMAND} -DKESTROVA=$<TARGET_FILE:kestrova> -DWORK=${save_root}/replay${level}
                   -DLEVEL=${level} -P ${CMAKE_CURRENT_LIST_DIR}/replay_matches.cmake)
  set_tests_properties(app.replay_level${level} PROPERTIES LABELS app ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endforeach()

# The record in the save folder shows what the runs booked: three levels in a row from one save.
add_test(NAME app.levels_book_into_the_record
         COMMAND ${CMAKE_COMMAND} -DKESTROVA=$<TARGET_FILE:kestrova> -DRECORD_TOOL=$<TARGET_FILE:kestrova-record>
                 -DWORK=${save_root}/booking -P ${CMAKE_CURRENT_LIST_DIR}/levels_book.cmake)
set_tests_properties(app.levels_book_into_the_record PROPERTIES LABELS app ENVIRONMENT "SDL_AUDIODRIVER=dummy")

# The end of a level is its result popup: level 1 ends on the complete popup with the gold of
# its three-star run and every coin (6 x 100 + 18 x 10).
kestrova_cli_test(level1_ends_on_the_complete_popup 0
  STDOUT_MATCH "\"result\":\"finished\".*\"gold\":780,.*\"revives\":0,\"popup\":\"Completed\""
  ARGS --headless --level 1 --autopilot --save-dir ${save_root}/complete)
# A road that ends after its checkpoint: every fall past the checkpoint offers a revive, which
# the autopilot takes by watching the ad, until the allowed ten revives are used up; with no ad
# to watch the first fall fails the level once the offer's countdown runs out.
set(dead_end_data ${CMAKE_CURRENT_LIST_DIR}/../fixtures/dead_end)
kestrova_cli_test(dead_end_fails_after_ten_revives 0
  STDOUT_MATCH "\"result\":\"failed\".*\"revives\":10,\"popup\":\"Failed\",\"ads\":1[0-9]}"
  ARGS --headless --level 1 --autopilot --data ${dead_end_data} --save-dir ${save_root}/dead_end_fill)
kestrova_cli_test(dead_end_without_ads_fails_after_the_offer 0
  STDOUT_MATCH "\"result\":\"failed\".*\"revives\":0,\"popup\":\"Failed\",\"ads\":0}"
  ARGS --headless --level 1 --autopilot --ads nofill --data ${dead_end_data} --save-dir ${save_root}/dead_end_nofill)
# Broken maps, catalog, record and save store given to the built game: one clear line, a documented
# exit status, nothing stored changed.
foreach(part maps record store)
  add_test(NAME app.broken_input_${part}
           COMMAND ${CMAKE_COMMAND} -DKESTROVA=$<TARGET_FILE:kestrova> -DRECORD_TOOL=$<TARGET_FILE:kestrova-record>
                   -DDATA=${CMAKE_SOURCE_DIR}/data -DWORK=${save_root}/broken_input_${part} -DPART=${part}
                   -P ${CMAKE_CURRENT_LIST_DIR}/broken_input.cmake)
  # The store part skips where no other user can run the game (as root without setpriv).
  set_tests_properties(app.broken_input_${part} PROPERTIES LABELS app ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                       SKIP_REGULAR_EXPRESSION "SKIPPED:")
endforeach()

# A player's career through the menus: from a new record, from one rich enough for a car, and
# choosing its levels on the route map.
foreach(mode new rich route)
  add_test(NAME app.career_${mode}
           COMMAND ${CMAKE_COMMAND} -DKESTROVA=$<TARGET_FILE:kestrova> -DRECORD_TOOL=$<TARGET_FILE:kestrova-record>
                   -DDATA=${CMAKE_SOURCE_DIR}/data -DWORK=${save_root}/career_${mode} -DMODE=${mode}
                   -P ${CMAKE_CURRENT_LIST_DIR}/career.cmake)
  set_tests_properties(app.career_${mode} PROPERTIES LABELS app ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endforeach()
