# The Debian package. In a build folder, `cpack -G DEB` makes
# vorna_<version>_<arch>.deb, which installs to /usr; its dependencies are
# worked out by dpkg-shlibdeps (Debian's dpkg-dev) from the binary itself.
#
# `cmake --install` installs bin/vorna and its man page as they are; only the
# package's own staging install (VORNA_DEBIAN_PACKAGE, set for cpack below)
# makes what Debian expects of a game: the program in /usr/games, the man page
# compressed, and the copyright file and changelog in /usr/share/doc/vorna.

set(VORNA_MAINTAINER "The vorna developers <vorna@example.org>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorna)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vorna developers")
set(CPACK_PACKAGE_CONTACT "${VORNA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "consultation with Dr Vorna, a doctor at the text console")
set(CPACK_PACKAGE_DESCRIPTION
  "Dr Vorna, a consulting-room doctor of the old school, asks for your first
name and then answers every line you type with one line of his own, picked
by the keywords he finds in it, until you say bye. A conversation program
for amusement at an 80x25 text terminal; nothing he says is medical advice.

With its input from a file and its output to a pipe, vorna writes a plain,
reproducible transcript of the conversation, for scripts and tests.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_CUSTOM_INSTALL_VARIABLES VORNA_DEBIAN_PACKAGE=ON)

# Debian's documentation files, written at configure time. The package is
# native (its version has no Debian revision), so the changelog is
# changelog.gz in Debian's changelog format.
set(vorna_debian_docs ${PROJECT_BINARY_DIR}/debian-docs)
file(WRITE ${vorna_debian_docs}/copyright
"vorna ${PROJECT_VERSION}: a consultation with Dr Vorna at the text console.

Copyright 2026 The vorna developers.

All rights reserved. No licence to copy, change or distribute vorna has been
granted.
")
file(WRITE ${vorna_debian_docs}/changelog
"vorna (${PROJECT_VERSION}) unstable; urgency=medium

  * First release: the title screen, the greeting, the conversation and the
    farewell, in a terminal or as a plain transcript; a man page.

 -- ${VORNA_MAINTAINER}  Tue, 22 Dec 2026 12:00:00 +0000
")

# Runs after the program and its man page are installed. Debian keeps games
# in /usr/games and strips the notes and comments the linker leaves in a
# binary; gzip -9n compresses as far as it goes and leaves the file's name and
# time out.
install(CODE "
if(VORNA_DEBIAN_PACKAGE)
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/games\")
  file(RENAME \"\${root}/${CMAKE_INSTALL_BINDIR}/vorna\" \"\${root}/games/vorna\")
  execute_process(COMMAND rmdir \"\${root}/${CMAKE_INSTALL_BINDIR}\")
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\${root}/games/vorna\" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9nf \"\${root}/${CMAKE_INSTALL_MANDIR}/man6/vorna.6\"
    COMMAND_ERROR_IS_FATAL ANY)
  set(doc \"\${root}/${CMAKE_INSTALL_DOCDIR}\")
  file(COPY \"${vorna_debian_docs}/copyright\" \"${vorna_debian_docs}/changelog\"
    DESTINATION \"\${doc}\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND gzip -9nf \"\${doc}/changelog\" COMMAND_ERROR_IS_FATAL ANY)
endif()
")

include(CPack)
