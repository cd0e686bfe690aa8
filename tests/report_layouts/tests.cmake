# The layouts' tests prepare reports through the real preparation on the main window's fixture databases, and
# take the preview's screenshot once more under Xvfb.
target_compile_definitions(test_report_layouts PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_sources(test_report_layouts PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../main_window/MainWindowFixture.cpp
                                           ${CMAKE_CURRENT_LIST_DIR}/../reports/ReportsFixture.cpp)
target_include_directories(test_report_layouts PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
add_test(NAME report_layouts.preview_xvfb
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-display.sh -s "-screen 0 1280x1024x24"
                 env QT_QPA_PLATFORM=xcb $<TARGET_FILE:test_report_layouts> --gtest_filter=*Preview*)
set_tests_properties(report_layouts.preview_xvfb PROPERTIES LABELS report_layouts TIMEOUT 120)

# Timings of the full report on a study of 200 components: a separate program, not a ctest test.
add_executable(bench_full_report ${CMAKE_CURRENT_LIST_DIR}/bench/full_report_bench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/../main_window/MainWindowFixture.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/../reports/ReportsFixture.cpp)
target_link_libraries(bench_full_report PRIVATE test_support)
target_include_directories(bench_full_report PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(bench_full_report PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           RS_TEST_PROGRAM_DIR="${RS_PROGRAM_DIR}" RS_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}")
