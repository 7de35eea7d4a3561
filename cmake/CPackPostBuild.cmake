# Run by cpack after it has made a package and before it copies it to the
# output folder (CPACK_POST_BUILD_SCRIPTS, set in cmake/Packaging.cmake).
#
# cpack takes some of what it writes into a package from the files on the
# builder's disk: the modes of the members of a .deb's ar archive from the
# temporary files it wrote them from (the builder's umask), and the owner,
# modes and order of a source tarball's entries from the copied tree (the
# builder's user, the checkout's umask, the order the file system lists a
# folder in). Here both are set to what they would be on any machine, so that
# the same commit gives the same bytes whoever builds it, wherever.

# The .deb: an ar archive whose three members (debian-binary, control.tar.gz,
# data.tar.gz) each have a 60-byte header; the mode is the 8 bytes at offset
# 40 of it, the size the 10 bytes after. dpkg-deb writes 100644 for each.
function(vorna_canonical_deb_members deb)
  file(READ "${deb}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${deb} is not an ar archive")
  endif()
  file(SIZE "${deb}" size)
  set(mode "${CPACK_TOPLEVEL_DIRECTORY}/vorna-member-mode")
  file(WRITE "${mode}" "100644  ")
  set(offset 8)
  while(offset LESS size)
    file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
    string(LENGTH "${header}" length)
    if(NOT length EQUAL 60 OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR at "${offset} + 40")
    execute_process(COMMAND dd "if=${mode}" "of=${deb}" bs=1 seek=${at} conv=notrunc
      RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${deb}: could not set a member's mode: ${error}")
    endif()
    # Each member's data is padded to an even length.
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE "${mode}")
endfunction()

# The source tarball, made again from the same tree with GNU tar: entries in
# byte order of their names, owned by 0/0, folders and executables
# rwxr-xr-x and every other file rw-r--r--, every time SOURCE_DATE_EPOCH's;
# gzip leaves out a name and a time of its own.
function(vorna_canonical_source_tarball tarball)
  find_program(vorna_gnu_tar NAMES gtar gnutar tar)
  execute_process(COMMAND "${vorna_gnu_tar}" --version OUTPUT_VARIABLE version ERROR_QUIET)
  if(NOT version MATCHES "GNU tar")
    message(FATAL_ERROR "The source package is made with GNU tar (as gtar or tar), "
      "which is not here: ${vorna_gnu_tar} is another tar")
  endif()
  get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
  get_filename_component(name "${CPACK_TEMPORARY_DIRECTORY}" NAME)
  string(REGEX REPLACE "\\.gz$" "" tar "${tarball}")
  file(REMOVE "${tarball}" "${tar}")
  execute_process(
    COMMAND env LC_ALL=C "${vorna_gnu_tar}" --create --file=- --directory=${top} --format=gnu
      --sort=name --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX
      --mtime=@$ENV{SOURCE_DATE_EPOCH} -- ${name}
    COMMAND gzip -9n
    OUTPUT_FILE "${tarball}" RESULTS_VARIABLE statuses ERROR_VARIABLE error)
  if(NOT statuses STREQUAL "0;0")
    message(FATAL_ERROR "Could not make ${tarball}: ${error}")
  endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(CPACK_GENERATOR STREQUAL "DEB" AND package MATCHES "\\.deb$")
    vorna_canonical_deb_members("${package}")
  elseif(CPACK_GENERATOR STREQUAL "TGZ" AND CPACK_INSTALLED_DIRECTORIES STREQUAL CPACK_VORNA_SOURCE_STAGE)
    vorna_canonical_source_tarball("${package}")
  endif()
endforeach()
