# Shared build helpers.

# Adds a subdirectory only when it has a CMakeLists.txt, so layers can land one at a time.
function(bd_add_optional_subdir dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Warnings on and treated as errors for the project's own targets.
function(bd_target_defaults target)
  # -Wno-subobject-linkage: in a unity build every source is an included file, and GCC then flags
  # the local types of coroutine frames and anonymous namespaces it would accept in a plain build.
  # The bounds, overflow, overread and restrict checks stay warnings: at -O3 GCC 12 reports them
  # falsely inside the standard library (inlined vector copies and string compares).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-subobject-linkage
                         -Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=restrict)
  target_include_directories(${target} PUBLIC ${BD_SOURCE_DIR}/src)
endfunction()

# A static library of the project: bd_library(name SOURCES ... DEPS ...)
function(bd_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  bd_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# A GoogleTest executable registered with CTest: bd_test(name SOURCES ... DEPS ...). Every test
# gets the label "unit"; LABELS is accepted for readability (discovered tests take one label only).
function(bd_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  bd_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# A Google Benchmark executable: bd_bench(name SOURCES ... DEPS ...)
function(bd_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  bd_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
