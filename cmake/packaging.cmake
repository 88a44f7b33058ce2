# SPDX-License-Identifier: Apache-2.0
# Installing Busdrive as a desktop game, and its Debian package.
#
# `cmake --install build [--prefix /usr]` lays the game out where a Debian user looks for it:
#   bin/busdrive, bin/busdrive-services      the game and its services server (found beside it)
#   share/busdrive/                          the assets: scenes and models
#   share/applications/org.busdrive.game.desktop, share/metainfo/org.busdrive.game.metainfo.xml
#   share/icons/hicolor/SIZE/apps/org.busdrive.game.png   48 to 512 px, drawn by packaging/icons
#   share/man/man6/busdrive.6.gz, share/man/man1/busdrive-services.1.gz
#   share/doc/busdrive/                      README.md, services.md, examples/nginx/ (the sample site)
# The game finds share/busdrive from its own place (bin/../share/busdrive), so an install under
# any prefix, or an unpacked package, works as it stands.
#
# `cpack --config build/CPackConfig.cmake` (scripts/package.sh) makes busdrive_VERSION_ARCH.deb for
# /usr, its dependencies read by dpkg-shlibdeps from the libraries the programs link.
# The folders come from cmake/install_dirs.cmake.

install(TARGETS busdrive busdrive-services RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The models' Blender scripts are their sources, not something the game reads.
install(DIRECTORY ${BD_SOURCE_DIR}/assets/ DESTINATION ${BD_INSTALL_DATADIR} PATTERN "*.py" EXCLUDE)
install(FILES ${BD_SOURCE_DIR}/packaging/org.busdrive.game.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BD_SOURCE_DIR}/packaging/org.busdrive.game.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${BD_SOURCE_DIR}/packaging/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${BD_SOURCE_DIR}/README.md ${BD_SOURCE_DIR}/docs/services.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sample nginx site for the services, as docs/services.md describes it.
install(FILES ${BD_SOURCE_DIR}/packaging/nginx/busdrive-services.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/nginx)

# Man pages go in compressed, as Debian keeps them (-n: no time stamp, so the build is repeatable).
set(bd_man_pages "")
foreach(page busdrive.6 busdrive-services.1)
  string(REGEX REPLACE ".*\\." "" section ${page})
  set(out ${CMAKE_BINARY_DIR}/packaging/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${BD_SOURCE_DIR}/packaging/${page} > ${out}
    DEPENDS ${BD_SOURCE_DIR}/packaging/${page} VERBATIM)
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  list(APPEND bd_man_pages ${out})
endforeach()
add_custom_target(bd_man_pages ALL DEPENDS ${bd_man_pages})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME busdrive)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Busdrive developers <busdrive@localhost>" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3-D bus-driving game through timed levels")
# CPack indents every line of the long description itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Drive a bus past checkpoints, over jump ramps and moving platforms and through\nbrake zones to a finish line or into a parking bay, against a countdown clock\nand with a health bar that collisions wear down. Cash and stars earned in the\nlevels buy and upgrade buses in the garage.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs open by name rather than link, so dpkg-shlibdeps cannot see it: the OpenGL
# library that libepoxy loads, the DejaVu fonts the UI draws its text with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libglx-mesa0")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# Debug information stays in the build tree; the package carries stripped programs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
