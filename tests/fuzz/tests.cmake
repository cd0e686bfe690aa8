# Fuzz targets of the Jet SQL translator, the criteria, Format and the conversions (tests/fuzz/fuzz_*.cpp).
# Configured with clang and RS_FUZZ=ON (scripts/fuzz.sh) they are libFuzzer programs over the platform
# library built for coverage; otherwise each is linked with a driver that replays its seed corpus and a fixed
# set of mutations of it, which ctest runs as a short smoke test.
option(RS_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)
set(RS_FUZZ_WITH_LIBFUZZER OFF)
if(RS_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(RS_FUZZ_WITH_LIBFUZZER ON)
  target_compile_options(platform PRIVATE -fsanitize=fuzzer-no-link)
endif()
foreach(target jet_sql criteria format conversions)
  set(corpus ${CMAKE_CURRENT_LIST_DIR}/corpus/${target})
  if(RS_FUZZ_WITH_LIBFUZZER)
    add_executable(fuzz_${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${target}.cpp)
    target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    # New inputs go to a folder of the build; the seed corpus in the tree is only read.
    set(found ${CMAKE_BINARY_DIR}/fuzz-corpus/${target})
    file(MAKE_DIRECTORY ${found})
    add_test(NAME fuzz_${target} COMMAND fuzz_${target} -runs=200000 -max_len=512 ${found} ${corpus})
  else()
    add_executable(fuzz_${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${target}.cpp ${CMAKE_CURRENT_LIST_DIR}/ReplayMain.cpp)
    add_test(NAME fuzz_${target} COMMAND fuzz_${target} ${corpus})
  endif()
  target_link_libraries(fuzz_${target} PRIVATE platform)
  target_include_directories(fuzz_${target} PRIVATE ${CMAKE_SOURCE_DIR})
  set_tests_properties(fuzz_${target} PROPERTIES LABELS fuzz ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endforeach()
