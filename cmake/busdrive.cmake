# SPDX-License-Identifier: Apache-2.0
# Shared build helpers: bd_library, bd_test and bd_bench, and the defaults every project target
# gets from bd_target_defaults.

# Combined builds: with BD_BATCH_SIZE above 0, CMake compiles the .cpp sources of
# each project target in groups of up to that many, so each compiler run reads the heavy headers
# (JSON, Bullet, glm) once for many sources. 0 compiles them one by one (handy when a single file's
# includes are in doubt).
set(BD_BATCH_SIZE 16 CACHE STRING "Sources compiled together per compiler run (0: one by one)")

# Warnings on and treated as errors for the project's own targets, and the combined build.
function(bd_target_defaults target)
  # -Wno-subobject-linkage: in a combined build every source is an included file, and GCC then flags
  # the local types of coroutine frames and anonymous namespaces it would accept in a plain build.
  # The bounds, overflow, overread and restrict checks stay warnings: at -O3 GCC 12 reports them
  # falsely inside the standard library (inlined vector copies and string compares).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-subobject-linkage
                         -Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=restrict)
  target_include_directories(${target} PUBLIC ${BD_SOURCE_DIR}/src)
  if(BD_BATCH_SIZE GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                               UNITY_BUILD_BATCH_SIZE ${BD_BATCH_SIZE})
  endif()
endfunction()

# A static library of the project: bd_library(name SOURCES ... DEPS ... PRIVATE_DEPS ...)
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
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} bd_test_main GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# A Google Benchmark executable: bd_bench(name SOURCES ... DEPS ...)
function(bd_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  bd_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} bd_bench_main benchmark::benchmark)
endfunction()
