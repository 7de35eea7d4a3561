# The folders an installation makes are rwxr-xr-x, as `install -d` makes
# them, whatever the umask of whoever installs. CMake makes them with the
# umask applied (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS can take bits
# away, never give back what the umask took), so that under root's umask 077
# a man page put in a new folder would be out of every user's reach, and
# cpack's staging folders would differ with the builder's umask. Folders that
# were there before the installation are left as they are.
#
#   vorna_install_folders(BEGIN <destination>...)
#       before the first install rule: for each destination (relative to the
#       prefix, or absolute), notes the folders on its way that do not exist
#   vorna_install_folders(END)
#       after the last: makes those of them that exist now rwxr-xr-x
function(vorna_install_folders what)
  if(what STREQUAL "BEGIN")
    install(CODE "set(vorna_install_destinations \"${ARGN}\")")
    install(CODE [[
set(vorna_made_folders "")
foreach(folder IN LISTS vorna_install_destinations)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  set(folder "$ENV{DESTDIR}${folder}")
  while(NOT EXISTS "${folder}")
    list(APPEND vorna_made_folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
]])
  elseif(what STREQUAL "END")
    install(CODE [[
foreach(folder IN LISTS vorna_made_folders)
  if(IS_DIRECTORY "${folder}")
    file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
]])
  else()
    message(FATAL_ERROR "vorna_install_folders(BEGIN <destination>...) or vorna_install_folders(END)")
  endif()
endfunction()
