# The second-copy tests start the built program.
add_dependencies(test_core ReserveStudy)

# Screenshots of real windows on a virtual X display, saved under build/screenshots/.
add_test(NAME core_screenshots
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_core> --gtest_filter=ScreenshotTest.*)
# It passes only when the screenshot test really ran (not skipped, not filtered away).
set_tests_properties(core_screenshots PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS core TIMEOUT 120
                     PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")

# The user's hands for the tests that start the real program: preloaded into it, it takes scripted steps.
add_library(program_driver SHARED ${CMAKE_CURRENT_LIST_DIR}/driver/ProgramDriver.cpp)
target_link_libraries(program_driver PRIVATE Qt6::Widgets)
add_dependencies(test_core program_driver)
target_compile_definitions(test_core PRIVATE RS_TEST_DRIVER="$<TARGET_FILE:program_driver>")

# Benchmark of the start-up (not a ctest test): the program from a copy of its folder beside a bare Qt Widgets
# window, timed to the first paint of each one's window (run under scripts/test-display.sh).
add_library(startup_marker SHARED ${CMAKE_CURRENT_LIST_DIR}/bench/StartupMarker.cpp)
target_link_libraries(startup_marker PRIVATE Qt6::Widgets ${CMAKE_DL_LIBS})
add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/bench/bare_window.cpp)
target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets)
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE test_support)
target_compile_definitions(bench_startup PRIVATE RS_TEST_PROGRAM_DIR="${RS_PROGRAM_DIR}"
                           RS_STARTUP_MARKER="$<TARGET_FILE:startup_marker>" RS_BARE_WINDOW="$<TARGET_FILE:bench_bare_window>")
add_dependencies(bench_startup ReserveStudy startup_marker bench_bare_window)
