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
