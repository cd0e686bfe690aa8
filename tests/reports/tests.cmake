# The reports' tests load the real main window on fixture databases and read the shipped seed scripts.
target_compile_definitions(test_reports PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_sources(test_reports PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../main_window/MainWindowFixture.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/ReportsFixture.cpp)
target_include_directories(test_reports PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)

# Memory of a few hundred PDF exports in one run: a separate program, not a ctest test.
add_executable(bench_pdf_memory ${CMAKE_CURRENT_LIST_DIR}/bench/pdf_memory_bench.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/../main_window/MainWindowFixture.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/ReportsFixture.cpp)
target_link_libraries(bench_pdf_memory PRIVATE test_support)
target_include_directories(bench_pdf_memory PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(bench_pdf_memory PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           RS_TEST_PROGRAM_DIR="${RS_PROGRAM_DIR}" RS_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}")
