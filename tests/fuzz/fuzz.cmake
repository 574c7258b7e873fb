# Fuzz harnesses for the readers of outside input: the record decoder, the level map reader and the
# level catalog reader. Each harness is one LLVMFuzzerTestOneInput.
#
# - In every build, the suite replays the seed corpus and the saved crash inputs of each harness
#   through the same entry function (a small driver main), so an input that once broke a reader
#   stays a regression case.
# - With -DKESTROVA_FUZZ=ON and clang (scripts/fuzz does this) each harness also links as a libFuzzer
#   program, bin/fuzz_<name>, with the address and undefined-behaviour sanitizers.

set(kestrova_fuzz_harnesses record map catalog)
set(kestrova_fuzz_dir ${CMAKE_CURRENT_LIST_DIR})

foreach(name ${kestrova_fuzz_harnesses})
  add_executable(fuzz_replay_${name} ${kestrova_fuzz_dir}/${name}_fuzz.cpp ${kestrova_fuzz_dir}/replay_main.cpp)
  target_include_directories(fuzz_replay_${name} PRIVATE ${kestrova_fuzz_dir})
  target_link_libraries(fuzz_replay_${name} PRIVATE kestrova_options kestrova_game)
  add_test(NAME fuzz.${name}_corpus
           COMMAND fuzz_replay_${name} ${kestrova_fuzz_dir}/corpus/${name} ${kestrova_fuzz_dir}/crashes/${name})
  set_tests_properties(fuzz.${name}_corpus PROPERTIES LABELS fuzz)

  if(KESTROVA_FUZZ)
    add_executable(fuzz_${name} ${kestrova_fuzz_dir}/${name}_fuzz.cpp)
    target_include_directories(fuzz_${name} PRIVATE ${kestrova_fuzz_dir})
    target_link_libraries(fuzz_${name} PRIVATE kestrova_options kestrova_game)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
endforeach()
