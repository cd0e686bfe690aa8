# The random user of the real windows, one ctest per world under Xvfb (real widgets, focus and keys).
# A longer run: RS_EXERCISER_SEED=<n> RS_EXERCISER_STEPS=<n> ctest --test-dir build -R exerciser
# (RS_EXERCISER_HOLDS=0: no other program holds the writable file at random steps).
file(GLOB exerciser_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
add_executable(test_exerciser ${exerciser_sources} ${CMAKE_CURRENT_LIST_DIR}/../main_window/MainWindowFixture.cpp)
target_link_libraries(test_exerciser PRIVATE test_support)
target_include_directories(test_exerciser PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(test_exerciser PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" RS_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}"
                           RS_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
foreach(world SqliteWritable SqliteReadOnly MariaDbFull MariaDbSelectOnly)
  add_test(NAME exerciser.${world}
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24"
                   env QT_QPA_PLATFORM=xcb $<TARGET_FILE:test_exerciser> --gtest_filter=Worlds/Exerciser.*/${world})
  # A long run by seed may take hours; the run's own watchdog ends a step that hangs.
  set_tests_properties(exerciser.${world} PROPERTIES LABELS exerciser TIMEOUT 86400 FIXTURES_REQUIRED mariadb
                       FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]|\\[  PASSED  \\] 0 tests")
endforeach()
