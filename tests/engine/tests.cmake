# The engine's tests share a small data-database fixture (not a test file of its own).
target_sources(test_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/StudyFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/StudyFixture.h)
target_include_directories(test_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# Timings of the projection, the funding detail and the dues search: a separate program, not a ctest test.
if(benchmark_FOUND)
  add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/bench/engine_bench.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/StudyFixture.cpp)
  target_include_directories(bench_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_engine PRIVATE test_support benchmark::benchmark)
endif()
