# Benchmark of the data-access layer beside the SQLite and MariaDB C interfaces (not a ctest test): prints
# each workload's time on both and the ratio, in one run.
find_path(RS_MARIADB_INCLUDE mysql.h PATH_SUFFIXES mariadb mysql)
find_library(RS_MARIADB_LIBRARY NAMES mariadb mariadbclient)
if(RS_MARIADB_INCLUDE AND RS_MARIADB_LIBRARY)
  add_executable(bench_db ${CMAKE_CURRENT_LIST_DIR}/db_bench.cpp)
  target_include_directories(bench_db PRIVATE ${RS_MARIADB_INCLUDE})
  target_link_libraries(bench_db PRIVATE test_support ${RS_MARIADB_LIBRARY})
  target_compile_definitions(bench_db PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" RS_BUILD_DIR="${CMAKE_BINARY_DIR}")
endif()

# Shared fixture of the report engine's tests (synthetic layouts over a scratch database).
target_sources(test_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ReportFixture.cpp)
target_compile_definitions(test_platform PRIVATE RS_REPORT_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}")

# Benchmark of the report engine (not a ctest test): 10,000 rows in groups of 50, layout + PDF vs. reading.
add_executable(bench_report ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/ReportFixture.cpp)
target_link_libraries(bench_report PRIVATE test_support)
target_compile_definitions(bench_report PRIVATE RS_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}")

# A private print server with a PDF printer for the printing test (started and stopped by ctest, like the
# MariaDB server): that test has a binary of its own so that only it needs the fixture.
set(RS_CUPS_DIR ${CMAKE_BINARY_DIR}/cups)
add_test(NAME cups_start COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/cups-test-server.sh start ${RS_CUPS_DIR})
add_test(NAME cups_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/cups-test-server.sh stop ${RS_CUPS_DIR})
set_tests_properties(cups_start PROPERTIES FIXTURES_SETUP cups TIMEOUT 60)
set_tests_properties(cups_stop PROPERTIES FIXTURES_CLEANUP cups TIMEOUT 60)
add_executable(test_report_cups ${CMAKE_CURRENT_LIST_DIR}/report_cups_print.cpp ${CMAKE_CURRENT_LIST_DIR}/ReportFixture.cpp)
target_link_libraries(test_report_cups PRIVATE test_support)
target_compile_definitions(test_report_cups PRIVATE RS_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_test(NAME report_cups_print COMMAND test_report_cups)
set_tests_properties(report_cups_print PROPERTIES FIXTURES_REQUIRED cups ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                     LABELS platform TIMEOUT 180)

# The report preview's screenshot on a virtual X display, kept in build/test-output/report/.
add_test(NAME report_preview_screenshot
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_platform> --gtest_filter=ReportPreviewScreenshot.*)
set_tests_properties(report_preview_screenshot PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS platform TIMEOUT 120
                     PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")

# The lock keys' panels on a virtual X display.
add_test(NAME platform.keyboard_locks_xvfb
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_platform> --gtest_filter=KeyboardLocks.*)
# It passes only when the test really ran (not skipped, not filtered away).
set_tests_properties(platform.keyboard_locks_xvfb PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS platform
                     TIMEOUT 120 PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
# The same panels on a Wayland compositor (weston's headless back end), which does not tell the keys.
add_test(NAME platform.keyboard_locks_wayland
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-wayland.sh $<TARGET_FILE:test_platform> --gtest_filter=KeyboardLocks.*)
set_tests_properties(platform.keyboard_locks_wayland PROPERTIES LABELS platform
                     TIMEOUT 120 PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")

# Real X clicks (xdotool) while a handler yields, on a virtual X display.
add_test(NAME platform.action_input_xvfb
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_platform> --gtest_filter=ActionInputXvfb.*)
set_tests_properties(platform.action_input_xvfb PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS platform
                     TIMEOUT 120 PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 2 tests\\.")

# Another copy of the program on the same database, as a process of its own (tests/support/OtherCopy.h).
add_executable(db_other_copy ${CMAKE_CURRENT_LIST_DIR}/other_copy_main.cpp)
target_link_libraries(db_other_copy PRIVATE reservestudy)
target_compile_definitions(test_support PRIVATE RS_OTHER_COPY="$<TARGET_FILE:db_other_copy>"
                           RS_MARIADB_SCRIPT="${CMAKE_SOURCE_DIR}/scripts/mariadb-test-server.sh")
add_dependencies(test_support db_other_copy)

# The program's application object at the desktop's text scale: a binary of its own, as it makes the application.
add_executable(test_application_scale ${CMAKE_CURRENT_LIST_DIR}/application_scale.cpp)
target_link_libraries(test_application_scale PRIVATE platform GTest::gtest_main)
add_test(NAME application_scale COMMAND test_application_scale)
set_tests_properties(application_scale PROPERTIES LABELS platform TIMEOUT 60)
