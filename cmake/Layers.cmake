# vorna_library(<name> HEADERS <h>... [SOURCES <cpp>...] [DEPENDS <library>...])
#
# A static library of the program's layers (with no sources, an interface
# library of headers alone). Its headers are staged in an include folder of
# its own in the build tree (build/include/<name>/, as links to the sources),
# and that folder is all a target gets by linking it: a source that includes
# a header of a layer it does not depend on does not compile. Headers are
# included by their path in the tree, "console/core/screen.h".
function(vorna_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;SOURCES;DEPENDS")
  if(arg_SOURCES)
    add_library(${name} STATIC ${arg_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  vorna_stage_headers(${name} ${arg_HEADERS})
  target_include_directories(${name} ${scope} ${PROJECT_BINARY_DIR}/include/${name})
  if(arg_DEPENDS)
    target_link_libraries(${name} ${scope} ${arg_DEPENDS})
  endif()
endfunction()

# Links (or copies, where links cannot be made) the headers into
# build/include/<name>/, keeping their paths.
function(vorna_stage_headers name)
  set(staged ${PROJECT_BINARY_DIR}/include/${name})
  foreach(header ${ARGN})
    get_filename_component(dir ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${staged}/${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${staged}/${header} COPY_ON_ERROR SYMBOLIC)
  endforeach()
endfunction()
