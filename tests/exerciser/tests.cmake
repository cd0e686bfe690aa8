# The random user of the real windows, one ctest per world under Xvfb (real widgets, focus and keys).
# A longer run: RS_EXERCISER_SEED=<n> RS_EXERCISER_STEPS=<n> ctest --test-dir build -R exerciser
# (RS_EXERCISER_HOLDS=0: no other program holds the writable file at random steps).
file(GLOB exerciser_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
add_executable(test_exerciser ${exerciser_sources} ${CMAKE_CURRENT_LIST_DIR}/../main_window/MainWindowFixture.cpp)
target_link_libraries(test_exerciser PRIVATE test_support X11::Xtst)
target_include_directories(test_exerciser PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(test_exerciser PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" RS_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}"
                           RS_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# Each world runs on a desktop of its own setting (en_US unless its name says another).
foreach(world SqliteWritable SqliteReadOnly MariaDbFull MariaDbSelectOnly SqliteWritable_de_DE MariaDbFull_en_GB)
  set(desk en_US)
  if(world MATCHES "_([a-z][a-z]_[A-Z][A-Z])$")
    set(desk ${CMAKE_MATCH_1})
  endif()
  add_test(NAME exerciser.${world}
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24"
                   env QT_QPA_PLATFORM=xcb LANG=${desk}.UTF-8 LC_ALL=${desk}.UTF-8 LANGUAGE=
                   $<TARGET_FILE:test_exerciser> --gtest_filter=Worlds/Exerciser.*/${world})
  # A long run by seed may take hours; the run's own watchdog ends a step that hangs.
  set_tests_properties(exerciser.${world} PROPERTIES LABELS exerciser TIMEOUT 86400 FIXTURES_REQUIRED mariadb
                       FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]|\\[  PASSED  \\] 0 tests")
endforeach()
# The run's own reading of typed texts, which judges what the program stored.
add_test(NAME exerciser.typed_meanings COMMAND $<TARGET_FILE:test_exerciser> --gtest_filter=TypedMeanings.*)
set_tests_properties(exerciser.typed_meanings PROPERTIES LABELS exerciser
                     FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]|\\[  PASSED  \\] 0 tests")
