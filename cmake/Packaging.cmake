# The packages. In a build folder:
#
#   cpack -G DEB                             vorna_<version>_<arch>.deb, which
#                                            installs to /usr (needs dpkg-dev
#                                            and file)
#   cpack --config CPackSourceConfig.cmake   vorna-<version>.tar.gz: the files
#                                            git tracks, under vorna-<version>/
#                                            (needs GNU tar)
#
# Both are made the same way every time, whoever builds them, under whatever
# umask and locale: every file is stamped with SOURCE_DATE_EPOCH, taken from
# the last commit when it is not set (from the date of the newest version in
# NEWS outside a git checkout); every folder is rwxr-xr-x and every file
# rw-r--r--, the program and the tracked executables rwxr-xr-x; everything is
# owned by root; so that the same commit gives the same packages byte for
# byte. cmake/CPackProjectConfig.cmake.in sets the time, and gathers the
# source package's files, when cpack runs; cmake/CPackPostBuild.cmake sets
# what cpack would otherwise take from the builder's disk.
#
# `cmake --install` installs bin/vorna, its man page, LICENSE and NEWS as they
# are, and the files of contrib/ as examples, each naming the program where it
# was installed; only the Debian package's own staging install
# (VORNA_DEBIAN_PACKAGE, set for cpack below) makes what Debian expects of a
# game: the program in /usr/games, the man page compressed, the copyright file
# and changelog in /usr/share/doc/vorna in Debian's formats in place of
# LICENSE and NEWS, and lintian's overrides. The RPM and the Arch Linux
# package are made from the source package with `cmake --install` as it is,
# by their tools' own recipes: rpmbuild's contrib/vorna.spec (named so
# because `rpmbuild -ta` looks for *.spec) and makepkg's contrib/PKGBUILD.

set(VORNA_MAINTAINER "The vorna authors <vorna@example.org>")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS)

install(FILES LICENSE NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What the steps below need of this configuration, for the install script.
install(CODE "set(vorna_source \"${PROJECT_SOURCE_DIR}\")
set(vorna_examples_dir \"${PROJECT_BINARY_DIR}/examples\")
set(vorna_bindir \"${CMAKE_INSTALL_BINDIR}\")
set(vorna_mandir \"${CMAKE_INSTALL_MANDIR}\")
set(vorna_docdir \"${CMAKE_INSTALL_DOCDIR}\")
set(vorna_strip \"${CMAKE_STRIP}\")
set(vorna_debian_docs \"${PROJECT_BINARY_DIR}/debian-docs\")")

# The examples: the files of contrib/ (the systemd units, the sshd snippet and
# how to install them) in DOCDIR/examples. In contrib/ the commands they run
# name /usr/games/vorna, where the Debian package puts the program; each copy
# installed names the program this installation puts in place instead, so
# that it can be used as it is. It is written into the build folder when the
# installation runs, since only then is the prefix known.
set(vorna_examples README.md sshd-vorna.conf vorna.socket vorna@.service vorna-telnet.socket
  vorna-telnet@.service)
install(CODE "set(vorna_examples \"${vorna_examples}\")")
install(CODE [[
if(VORNA_DEBIAN_PACKAGE)
  set(vorna_program_dir games)
else()
  set(vorna_program_dir "${vorna_bindir}")
endif()
if(NOT IS_ABSOLUTE "${vorna_program_dir}")
  set(vorna_program_dir "${CMAKE_INSTALL_PREFIX}/${vorna_program_dir}")
endif()
foreach(name IN LISTS vorna_examples)
  file(READ "${vorna_source}/contrib/${name}" text)
  string(REPLACE "ExecStart=/usr/games/vorna " "ExecStart=${vorna_program_dir}/vorna " text "${text}")
  string(REPLACE "ForceCommand /usr/games/vorna " "ForceCommand ${vorna_program_dir}/vorna "
    text "${text}")
  file(WRITE "${vorna_examples_dir}/${name}" "${text}")
endforeach()
]])
list(TRANSFORM vorna_examples PREPEND ${PROJECT_BINARY_DIR}/examples/ OUTPUT_VARIABLE vorna_example_files)
install(FILES ${vorna_example_files} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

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

vorna_install_folders(END)

# Runs after everything above is installed, in cpack's staging folder only.
# Debian keeps games in /usr/games and strips the notes and comments the
# linker leaves in a binary; gzip -9n compresses as far as it goes and leaves
# the file's name and time out, and compresses what Debian's policy asks:
# the man page, the changelog, and documents (examples too) larger than 4 KiB.
# The modes are then set, rather than left to the builder's umask.
install(CODE [[
if(VORNA_DEBIAN_PACKAGE)
  if("$ENV{DESTDIR}" STREQUAL "")
    message(FATAL_ERROR "VORNA_DEBIAN_PACKAGE is for cpack's staging install (a DESTDIR), "
      "never for an installation in place")
  endif()
  set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  if(NOT vorna_bindir STREQUAL "games")
    file(MAKE_DIRECTORY "${root}/games")
    file(RENAME "${root}/${vorna_bindir}/vorna" "${root}/games/vorna")
    execute_process(COMMAND rmdir "${root}/${vorna_bindir}")
  endif()
  execute_process(COMMAND "${vorna_strip}" --remove-section=.comment --remove-section=.note
    "${root}/games/vorna" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9nf "${root}/${vorna_mandir}/man6/vorna.6"
    COMMAND_ERROR_IS_FATAL ANY)
  set(doc "${root}/${vorna_docdir}")
  file(REMOVE "${doc}/LICENSE" "${doc}/NEWS")
  file(COPY "${vorna_debian_docs}/copyright" "${vorna_debian_docs}/changelog" DESTINATION "${doc}")
  execute_process(COMMAND gzip -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB examples "${doc}/examples/*")
  foreach(example IN LISTS examples)
    file(SIZE "${example}" size)
    if(size GREATER 4096)
      execute_process(COMMAND gzip -9nf "${example}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
  file(COPY "${vorna_source}/cmake/lintian-overrides" DESTINATION "${root}/share/lintian/overrides")
  file(RENAME "${root}/share/lintian/overrides/lintian-overrides"
    "${root}/share/lintian/overrides/vorna")
  # Every folder and the program rwxr-xr-x, every other file rw-r--r--.
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
  foreach(entry IN LISTS root entries)
    if(IS_DIRECTORY "${entry}" OR entry STREQUAL "${root}/games/vorna")
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
endif()
]])

find_package(Git QUIET)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackPostBuild.cmake)
set(CPACK_VORNA_SOURCE_STAGE "${CPACK_SOURCE_INSTALLED_DIRECTORIES}")

include(CPack)
