# Installation and the Debian package.
#
#   PREFIX/bin/quillet                 link to ../lib/quillet/quillet
#   PREFIX/bin/quillet-render
#   PREFIX/lib/quillet/                the installed program folder, read-only (0555):
#     quillet                          the program; it finds its folder from its own file
#     Quillet.wad                      link to ../../share/quillet/Quillet.wad
#   PREFIX/share/quillet/Quillet.wad   the default skin
#   PREFIX/share/quillet/library/      the DjVu library's (empty) message catalog
#   PREFIX/share/man/man1/quillet.1.gz
#   PREFIX/share/applications/quillet.desktop
#   PREFIX/share/icons/hicolor/scalable/apps/quillet.svg
#   PREFIX/share/doc/quillet/README.md
#
# The program reads every skin archive of its program folder and keeps its settings and
# history there when the folder is writable, else in the user's configuration folder. The
# program folder is installed without write bits, so that an installed copy counts as
# read-only even for root (viewer/ConfigPlace.h).
#
#   make install PREFIX=DIR            (cmake --install build --prefix DIR; DESTDIR works)
#   make package                       (build/package/quillet_VERSION-1_ARCH.deb)

include(GNUInstallDirs)

# Installing and packaging build only quillet_dist (the Makefile builds it first), not every
# test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(QUILLET_PROGRAM_DIR "lib/quillet" CACHE STRING
    "Program folder of the installed quillet, relative to the prefix")
set(QUILLET_DATA_DIR "${CMAKE_INSTALL_DATADIR}/quillet")

# The links, made in the build tree and installed as links.
set(links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links}/bin ${links}/program)
file(RELATIVE_PATH program_from_bin /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${QUILLET_PROGRAM_DIR}/quillet)
file(RELATIVE_PATH skin_from_program /prefix/${QUILLET_PROGRAM_DIR}
     /prefix/${QUILLET_DATA_DIR}/Quillet.wad)
file(CREATE_LINK ${program_from_bin} ${links}/bin/quillet SYMBOLIC)
file(CREATE_LINK ${skin_from_program} ${links}/program/Quillet.wad SYMBOLIC)

# The manual page, compressed as Debian wants it (no name or time stamp in the gzip header,
# so the package builds the same every time).
find_program(QUILLET_GZIP gzip REQUIRED)
set(manual ${CMAKE_BINARY_DIR}/man/quillet.1.gz)
add_custom_command(
  OUTPUT ${manual}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${QUILLET_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/data/quillet.1 > ${manual}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/quillet.1
  COMMENT "Manual page quillet.1.gz")
add_custom_target(quillet_manual ALL DEPENDS ${manual})

# Everything the install rules take from the build.
add_custom_target(quillet_dist DEPENDS quillet quillet-render quillet_skin quillet_manual)

get_property(skin_wad GLOBAL PROPERTY QUILLET_SKIN_WAD)
set(program_dir_path "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUILLET_PROGRAM_DIR}")

# A folder left read-only by an earlier install must take the new files.
install(CODE "
  if(IS_DIRECTORY \"${program_dir_path}\")
    file(CHMOD \"${program_dir_path}\" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()")

install(TARGETS quillet RUNTIME DESTINATION ${QUILLET_PROGRAM_DIR})
install(FILES ${links}/program/Quillet.wad DESTINATION ${QUILLET_PROGRAM_DIR})
install(FILES ${links}/bin/quillet DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quillet-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${skin_wad} DESTINATION ${QUILLET_DATA_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/library-profile/ DESTINATION ${QUILLET_DATA_DIR}/library)
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/quillet.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon is the skin's logo, the one the about card shows.
install(FILES ${CMAKE_SOURCE_DIR}/skin/pictures/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME quillet.svg)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillet)

install(CODE "
  file(CHMOD \"${program_dir_path}\" DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)")

# The Debian package. Its runtime dependencies come from the shared libraries the
# programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VENDOR "Quillet developers")
set(CPACK_PACKAGE_CONTACT "Quillet developers <quillet@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DjVu reader for small screens")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillet reads DjVu books page by page on a 240 x 320 screen (also turned).\n"
    "A page is shown trimmed to its ink, in gray or in colour, at a chosen\n"
    "resolution, or the words of its hidden text layer are reflowed to the width\n"
    "of the screen. It remembers the place in every book.\n"
    "The package also holds quillet-render, which writes pages and reflowed\n"
    "screens of a book as pictures.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
