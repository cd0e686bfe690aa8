# The main window's tests read the shipped seed scripts, and take their screenshots once more under Xvfb.
target_compile_definitions(test_main_window PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_sources(test_main_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MainWindowFixture.cpp)
add_test(NAME main_window.screenshots_xvfb
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24"
                 env QT_QPA_PLATFORM=xcb $<TARGET_FILE:test_main_window> --gtest_filter=ScreenshotTest.*)
# It fails when a screenshot test was skipped or none ran.
set_tests_properties(main_window.screenshots_xvfb PROPERTIES LABELS main_window TIMEOUT 120
                     FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]|\\[  PASSED  \\] 0 tests")
# F1 on the shown main window opens the shipped help at its topic.
add_test(NAME main_window.help_xvfb
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24"
                 env QT_QPA_PLATFORM=xcb $<TARGET_FILE:test_main_window> --gtest_filter=HelpScreenshot.*)
set_tests_properties(main_window.help_xvfb PROPERTIES LABELS main_window TIMEOUT 120
                     FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]|\\[  PASSED  \\] 0 tests")
# The same on a small screen (1366 x 768) at a scale factor of 1.25, where the help window's designed size does not fit.
add_test(NAME main_window.help_small_screen_xvfb
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1366x768x24"
                 env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25 $<TARGET_FILE:test_main_window> --gtest_filter=HelpScreenshot.*)
set_tests_properties(main_window.help_small_screen_xvfb PROPERTIES LABELS main_window TIMEOUT 120
                     FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]|\\[  PASSED  \\] 0 tests")
# The real program through the AT-SPI tree, driven by X key presses alone (and once on a 16 pt desktop font,
# leaving screenshots under build/screenshots/).
add_test(NAME main_window.atspi_keyboard_xvfb
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1920x1200x24" dbus-run-session --
                 /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/atspi_keyboard_test.py $<TARGET_FILE:ReserveStudy>
                 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(main_window.atspi_keyboard_xvfb PROPERTIES LABELS main_window TIMEOUT 300
                     PASS_REGULAR_EXPRESSION "^PASSED|\nPASSED")
# The real program double-clicked by real X input on the Search window's options.
add_test(NAME main_window.double_click_xvfb
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24" dbus-run-session --
                 /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/double_click_xvfb_test.py $<TARGET_FILE:ReserveStudy>)
set_tests_properties(main_window.double_click_xvfb PROPERTIES LABELS main_window TIMEOUT 300
                     PASS_REGULAR_EXPRESSION "^PASSED|\nPASSED")
# The two AT-SPI runs of the real program, each with its desktop bus, do not run at the same time.
set_tests_properties(main_window.double_click_xvfb main_window.atspi_keyboard_xvfb PROPERTIES RESOURCE_LOCK atspi_desktop)
# A whole study typed by X key presses on desktops set to de_DE and en_GB, read back from the database and
# its projection compared with the engine tests' model.
foreach(locale de_DE en_GB)
  add_test(NAME main_window.locale_keyboard_${locale}_xvfb
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1920x1200x24" dbus-run-session --
                   /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/locale_keyboard_test.py $<TARGET_FILE:ReserveStudy>
                   ${CMAKE_BINARY_DIR}/screenshots ${locale}.UTF-8)
  set_tests_properties(main_window.locale_keyboard_${locale}_xvfb PROPERTIES LABELS main_window TIMEOUT 300
                       PASS_REGULAR_EXPRESSION "^PASSED|\nPASSED")
endforeach()
