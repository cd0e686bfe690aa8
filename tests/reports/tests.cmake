# The reports' tests load the real main window on fixture databases and read the shipped seed scripts.
target_compile_definitions(test_reports PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_sources(test_reports PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../main_window/MainWindowFixture.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/ReportsFixture.cpp)
target_include_directories(test_reports PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
