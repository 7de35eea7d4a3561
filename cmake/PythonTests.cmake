# vorna_python_tests(<variable> PREFIX <prefix> [FLAT] FILES <file>...
#                    [INTERPRETER <program>] [ARGUMENTS <argument>...])
#
# Registers one CTest test for each test method of each unittest.TestCase
# class in the files, found by reading them now; CMake reads them again when
# one of them changes, so a test added to a file is run without a list kept by
# hand (and a new file too, where the files come from a file(GLOB
# CONFIGURE_DEPENDS)).
#
# The method test_<case> of test_<file>.py becomes the test
# <prefix>.<file>.<case>, or <prefix>.<case> for the file named after the
# prefix's last word (plain/test_plain.py: plain.<case>) and for every file
# when FLAT is given (a folder of one file), and runs
#   <program> <file> <argument>... <Class>.test_<case>
# with python3 as the program unless told. The names are appended to
# <variable>, for the caller's labels, timeouts and environment.
#
# What is read: a line `class Name(unittest.TestCase):` begins a test class
# (any other `class` line ends it), and a line `    def test_case(self...`
# inside one is a test. The tests are written so; a class that reached
# TestCase another way would be missed, and two methods of one name in one
# file stop the configuration (add_test refuses the second).
function(vorna_python_tests variable)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FLAT" "PREFIX;INTERPRETER" "FILES;ARGUMENTS")
  if(NOT arg_PREFIX OR NOT arg_FILES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vorna_python_tests(<variable> PREFIX <prefix> [FLAT] FILES <file>... "
      "[INTERPRETER <program>] [ARGUMENTS <argument>...])")
  endif()
  if(NOT arg_INTERPRETER)
    set(arg_INTERPRETER python3)
  endif()
  string(REGEX REPLACE "^.*\\." "" last_word "${arg_PREFIX}")
  set(names ${${variable}})
  foreach(file IN LISTS arg_FILES)
    get_filename_component(path "${file}" ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    get_filename_component(stem "${path}" NAME_WE)
    string(REGEX REPLACE "^test_" "" stem "${stem}")
    if(arg_FLAT OR stem STREQUAL last_word)
      set(base "${arg_PREFIX}")
    else()
      set(base "${arg_PREFIX}.${stem}")
    endif()
    file(STRINGS "${path}" lines REGEX "^(class |    def test_)")
    set(class "")
    set(found 0)
    foreach(line IN LISTS lines)
      if(line MATCHES "^class ([A-Za-z_][A-Za-z0-9_]*)\\(unittest\\.TestCase\\):")
        set(class "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^class ")
        set(class "")
      elseif(class AND line MATCHES "^    def test_([A-Za-z0-9_]+)\\(self")
        set(name "${base}.${CMAKE_MATCH_1}")
        add_test(NAME "${name}"
          COMMAND ${arg_INTERPRETER} "${path}" ${arg_ARGUMENTS} "${class}.test_${CMAKE_MATCH_1}")
        list(APPEND names "${name}")
        math(EXPR found "${found} + 1")
      endif()
    endforeach()
    if(found EQUAL 0)
      message(FATAL_ERROR "${path} holds no test: no test_ method in a unittest.TestCase class")
    endif()
  endforeach()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()
