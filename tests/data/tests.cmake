# A real run of the status check against the MariaDB test server on a virtual X display, with a screenshot of
# the logoff warning saved under build/screenshots/.
add_test(NAME data_status_screenshot
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_data> --gtest_filter=StatusScreenshot.*)
# It passes only when the screenshot test really ran (not skipped, not filtered away).
set_tests_properties(data_status_screenshot PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS data TIMEOUT 120
                     FIXTURES_REQUIRED mariadb PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
