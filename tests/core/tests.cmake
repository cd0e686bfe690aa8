# The second-copy tests start the built program.
add_dependencies(test_core ReserveStudy)

# Screenshots of real windows on a virtual X display, saved under build/screenshots/.
add_test(NAME core_screenshots
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_core> --gtest_filter=ScreenshotTest.*)
# It passes only when the screenshot test really ran (not skipped, not filtered away).
set_tests_properties(core_screenshots PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS core TIMEOUT 120
                     PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
