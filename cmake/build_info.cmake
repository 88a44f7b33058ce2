# SPDX-License-Identifier: Apache-2.0
# Writes the header that `busdrive --version` reads: which commit the program was built from and
# when. Run at every build (cmake -P), so the commit is never that of an older configure; the
# header is rewritten only when its text changes, so an unchanged build recompiles nothing.
#
#   cmake -DSOURCE_DIR=... -DOUTPUT=.../build_info.h -DVERSION=0.1.0 [-DBUILD_ID=...] -P build_info.cmake
#
# BUILD_ID (the cache variable BD_BUILD_ID) names the build when there is no git checkout, e.g. a
# distribution's build from a source archive. Without git and without it the header says so. The
# date is the commit's date, else today's (SOURCE_DATE_EPOCH, when set, stands for today).
set(commit "")
set(date "")
find_package(Git QUIET)
if(GIT_FOUND AND NOT BUILD_ID)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --always --dirty --abbrev=12 --exclude=*
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
  if(git_failed)
    set(commit "")
  else()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} log -1 --format=%cd --date=short
                    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(BUILD_ID)
  set(build "${BUILD_ID}")
elseif(commit)
  set(build "commit ${commit}")
else()
  set(build "no git commit recorded")
endif()
if(NOT date)
  string(TIMESTAMP date "%Y-%m-%d" UTC)
endif()

# Quotes, backslashes and line ends from a build id must not end the C string or the line early.
string(REPLACE "\\" "\\\\" build "${build}")
string(REPLACE "\"" "\\\"" build "${build}")
string(REGEX REPLACE "[\r\n]+" " " build "${build}")
set(text "// Made by cmake/build_info.cmake at build time; not kept in the repository.
#pragma once
#define BD_BUILD_VERSION \"${VERSION}\"
#define BD_BUILD_ID \"${build}\"
#define BD_BUILD_DATE \"${date}\"
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
