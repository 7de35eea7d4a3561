# The packages. In a build folder:
#
#   cpack -G DEB                             vorna_<version>_<arch>.deb, which
#                                            installs to /usr (needs dpkg-dev
#                                            and file)
#   cpack --config CPackSourceConfig.cmake   vorna-<version>.tar.gz: the files
#                                            git tracks, under vorna-<version>/
#
# Both are made the same way every time: every file is stamped with
# SOURCE_DATE_EPOCH, taken from the last commit when it is not set (from the
# date of the newest version in NEWS outside a git checkout), so that the same
# commit gives the same .deb byte for byte. cmake/CPackProjectConfig.cmake.in
# does that, and the source package's gathering, when cpack runs.
#
# `cmake --install` installs bin/vorna, its man page, LICENSE and NEWS as they
# are; only the Debian package's own staging install (VORNA_DEBIAN_PACKAGE, set
# for cpack below) makes what Debian expects of a game: the program in
# /usr/games, the man page compressed, and the copyright file and changelog in
# /usr/share/doc/vorna in Debian's formats in place of LICENSE and NEWS, and
# lintian's overrides.

set(VORNA_MAINTAINER "The vorna authors <vorna@example.org>")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS)

install(FILES LICENSE NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorna)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vorna authors")
set(CPACK_PACKAGE_CONTACT "${VORNA_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "consultation with Dr Vorna, a doctor at the text console")
set(CPACK_PACKAGE_DESCRIPTION
  "Dr Vorna, a consulting-room doctor of the old school, asks for your first
name and then answers every line you type with one line of his own, picked
by the keywords he finds in it, until you say bye. A conversation program
for amusement at an 80x25 text terminal; nothing he says is medical advice.

With its input from a file and its output to a pipe, vorna writes a plain,
reproducible transcript of the conversation, for scripts and tests.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_CUSTOM_INSTALL_VARIABLES VORNA_DEBIAN_PACKAGE=ON)

# The source package: the tracked files, gathered into vorna_source_stage when
# cpack runs, and nothing else (no build folder, whatever it is called).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME vorna-${PROJECT_VERSION})
set(vorna_source_stage ${PROJECT_BINARY_DIR}/source-package)
set(CPACK_SOURCE_INSTALLED_DIRECTORIES "${vorna_source_stage};/")
set(CPACK_SOURCE_IGNORE_FILES "")

# NEWS, read into Debian's changelog format: one entry for each
# "Version X.Y.Z, YYYY-MM-DD" line, holding the "  * " lines under it. The
# package is native (its version has no Debian revision), so the changelog is
# changelog.gz. The newest date also gives the package's time stamp where git
# cannot.
function(vorna_weekday_and_epoch year month day weekday_var epoch_var)
  # Sakamoto's day of the week, and the days since 1970 (Hinnant's
  # days_from_civil), both on the proleptic Gregorian calendar.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR i "${month} - 1")
  list(GET offsets ${i} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR w "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${w} name)
  if(month GREATER 2)
    math(EXPR mp "${month} - 3")
  else()
    math(EXPR mp "${month} + 9")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR epoch "(${era} * 146097 + ${doe} - 719468) * 86400")
  set(${weekday_var} ${name} PARENT_SCOPE)
  set(${epoch_var} ${epoch} PARENT_SCOPE)
endfunction()

file(READ ${PROJECT_SOURCE_DIR}/NEWS news)
# Lines as a list: semicolons would split them, so they travel as a mark.
string(REPLACE ";" "<semicolon>" news "${news}")
string(REPLACE "\n" ";" news "${news}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(changelog "")
set(trailer "")
set(vorna_news_version "")
foreach(line IN LISTS news)
  string(REPLACE "<semicolon>" ";" line "${line}")
  if(line MATCHES "^Version ([0-9]+\\.[0-9]+\\.[0-9]+), ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "1${CMAKE_MATCH_3} - 100")
    math(EXPR day "1${CMAKE_MATCH_4} - 100")
    vorna_weekday_and_epoch(${year} ${month} ${day} weekday epoch)
    math(EXPR m "${month} - 1")
    list(GET months ${m} month_name)
    string(APPEND changelog "${trailer}vorna (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${VORNA_MAINTAINER}  ${weekday}, ${CMAKE_MATCH_4} ${month_name} ${year} 12:00:00 +0000\n\n")
    if(NOT vorna_news_version)
      set(vorna_news_version ${version})
      math(EXPR vorna_news_epoch "${epoch} + 12 * 3600")
    endif()
  elseif(trailer AND line MATCHES "^  ")
    string(APPEND changelog "${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}${trailer}")
if(NOT vorna_news_version STREQUAL PROJECT_VERSION)
  message(WARNING "NEWS begins with version \"${vorna_news_version}\", not ${PROJECT_VERSION}: "
    "say there what this version brings")
endif()

# The copyright file, in Debian's machine-readable format, from LICENSE: its
# copyright line, and its text from "Permission" on.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line")
endif()
set(copyright_holders "${CMAKE_MATCH_1}")
string(FIND "${license}" "Permission" start)
string(SUBSTRING "${license}" ${start} -1 license)
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license " ${license}")

set(vorna_debian_docs ${PROJECT_BINARY_DIR}/debian-docs)
file(WRITE ${vorna_debian_docs}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: vorna
Upstream-Contact: ${VORNA_MAINTAINER}

Files: *
Copyright: ${copyright_holders}
License: Expat
${license}
")
file(WRITE ${vorna_debian_docs}/changelog "${changelog}")

# Runs after the program, its man page and documents are installed. Debian
# keeps games in /usr/games and strips the notes and comments the linker
# leaves in a binary; gzip -9n compresses as far as it goes and leaves the
# file's name and time out.
install(CODE "
if(VORNA_DEBIAN_PACKAGE)
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  if(NOT \"${CMAKE_INSTALL_BINDIR}\" STREQUAL \"games\")
    file(MAKE_DIRECTORY \"\${root}/games\")
    file(RENAME \"\${root}/${CMAKE_INSTALL_BINDIR}/vorna\" \"\${root}/games/vorna\")
    execute_process(COMMAND rmdir \"\${root}/${CMAKE_INSTALL_BINDIR}\")
  endif()
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\${root}/games/vorna\" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9nf \"\${root}/${CMAKE_INSTALL_MANDIR}/man6/vorna.6\"
    COMMAND_ERROR_IS_FATAL ANY)
  set(doc \"\${root}/${CMAKE_INSTALL_DOCDIR}\")
  file(REMOVE \"\${doc}/LICENSE\" \"\${doc}/NEWS\")
  file(COPY \"${vorna_debian_docs}/copyright\" \"${vorna_debian_docs}/changelog\"
    DESTINATION \"\${doc}\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND gzip -9nf \"\${doc}/changelog\" COMMAND_ERROR_IS_FATAL ANY)
  file(COPY \"${PROJECT_SOURCE_DIR}/cmake/lintian-overrides\"
    DESTINATION \"\${root}/share/lintian/overrides\"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(RENAME \"\${root}/share/lintian/overrides/lintian-overrides\"
    \"\${root}/share/lintian/overrides/vorna\")
endif()
")

find_package(Git QUIET)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)

include(CPack)
