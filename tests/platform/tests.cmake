# Micro-benchmark of the data-access layer (not a ctest test): inserts per second in one transaction and
# recordset open+scan of 10,000 rows, on SQLite and on a MariaDB server it starts for itself.
if(benchmark_FOUND)
  add_executable(bench_db ${CMAKE_CURRENT_LIST_DIR}/db_bench.cpp)
  target_link_libraries(bench_db PRIVATE test_support benchmark::benchmark)
  target_compile_definitions(bench_db PRIVATE RS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" RS_BUILD_DIR="${CMAKE_BINARY_DIR}")
endif()

# Shared fixture of the report engine's tests (synthetic layouts over a scratch database).
target_sources(test_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ReportFixture.cpp)
