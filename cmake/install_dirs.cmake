# SPDX-License-Identifier: Apache-2.0
# Where an install puts the game (GNU layout: bin/, share/busdrive/, ...), set before the sources
# so the game can be told where to look for its assets. cmake/packaging.cmake installs into these.
include(GNUInstallDirs)
set(BD_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/busdrive)
# The assets as seen from the installed program (../share/busdrive), and where they are under the
# configured prefix, for a program copied away from it.
file(RELATIVE_PATH BD_DATA_FROM_BIN /_/${CMAKE_INSTALL_BINDIR} /_/${BD_INSTALL_DATADIR})
set(BD_INSTALLED_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/busdrive)
# A name for the build when there is no git checkout (a distribution's build from an archive).
set(BD_BUILD_ID "" CACHE STRING "What busdrive --version names as its build (default: the git commit)")
