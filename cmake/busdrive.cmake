# Shared build helpers.

# Adds a subdirectory only when it has a CMakeLists.txt, so layers can land one at a time.
function(bd_add_optional_subdir dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Batched builds: with BD_BATCH_SIZE above 0, the .cpp sources of each library, test and benchmark
# are compiled in groups, one generated file including up to that many of them. Each compiler run
# then reads the heavy headers (JSON, Bullet, glm) once for many sources.
set(BD_BATCH_SIZE 0 CACHE STRING "Sources compiled together per compiler run (0: one by one)")

# Sets OUT to SOURCES with the .cpp files replaced by batch files for TARGET.
function(bd_batch_sources out target)
  set(kept)
  set(cpps)
  foreach(src IN LISTS ARGN)
    if(src MATCHES "\\.cpp$")
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND cpps ${abs})
    else()
      list(APPEND kept ${src})
    endif()
  endforeach()
  list(LENGTH cpps count)
  if(BD_BATCH_SIZE LESS_EQUAL 0 OR count LESS 2)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(index 0)
  set(batch 0)
  set(content "")
  foreach(abs IN LISTS cpps)
    string(APPEND content "#include \"${abs}\"\n")
    math(EXPR index "${index} + 1")
    math(EXPR left "${index} % ${BD_BATCH_SIZE}")
    if(left EQUAL 0 OR index EQUAL count)
      set(file ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${batch}.cpp)
      # Written only when the list changes, so configuring again rebuilds nothing.
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
      list(APPEND kept ${file})
      set(content "")
      math(EXPR batch "${batch} + 1")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Warnings on and treated as errors for the project's own targets.
function(bd_target_defaults target)
  # -Wno-subobject-linkage: in a batched build every source is an included file, and GCC then flags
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
  bd_batch_sources(sources ${name} ${ARG_SOURCES})
  add_library(${name} STATIC ${sources})
  bd_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# A GoogleTest executable registered with CTest: bd_test(name SOURCES ... DEPS ...). Every test
# gets the label "unit"; LABELS is accepted for readability (discovered tests take one label only).
function(bd_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  bd_batch_sources(sources ${name} ${ARG_SOURCES})
  add_executable(${name} ${sources})
  bd_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# A Google Benchmark executable: bd_bench(name SOURCES ... DEPS ...)
function(bd_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  bd_batch_sources(sources ${name} ${ARG_SOURCES})
  add_executable(${name} ${sources})
  bd_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
