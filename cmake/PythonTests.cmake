# vorna_python_tests(<variable> PREFIX <prefix> [FLAT] [BY_CLASS] FILES <file>...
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
# with python3 as the program unless told. With BY_CLASS the class's name, in
# lower case and without a closing "Test", comes before the case
# (ChromiumTest: <prefix>.chromium.<case>). The names are appended to
# <variable>, for the caller's labels, timeouts and environment.
#
# What is read: a line `class Name(unittest.TestCase):` begins a test class,
# and so does `class Name(Base):` for a test class Base of the same file,
# which then has Base's tests too and is run in Base's place (a base class of
# the file's is not run itself); any other `class` line ends a class. A line
# `    def test_case(self...` inside one is a test. The tests are written so; a
# class that reached TestCase another way would be missed.
function(vorna_python_tests variable)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FLAT;BY_CLASS" "PREFIX;INTERPRETER" "FILES;ARGUMENTS")
  if(NOT arg_PREFIX OR NOT arg_FILES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vorna_python_tests(<variable> PREFIX <prefix> [FLAT] [BY_CLASS] FILES <file>... "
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
    # The test classes in file order, each with its cases; a class another
    # extends is marked as a base.
    set(class "")
    set(classes "")
    set(bases "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^class ([A-Za-z_][A-Za-z0-9_]*)\\(([A-Za-z_][A-Za-z0-9_.]*)\\):")
        set(parent "${CMAKE_MATCH_2}")
        set(class "${CMAKE_MATCH_1}")
        if(parent STREQUAL "unittest.TestCase")
          set(cases_${class} "")
          list(APPEND classes "${class}")
        elseif(parent IN_LIST classes)
          set(cases_${class} ${cases_${parent}})
          list(APPEND classes "${class}")
          list(APPEND bases "${parent}")
        else()
          set(class "")
        endif()
      elseif(line MATCHES "^class ")
        set(class "")
      elseif(class AND line MATCHES "^    def test_([A-Za-z0-9_]+)\\(self")
        list(APPEND cases_${class} "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set(found 0)
    foreach(class IN LISTS classes)
      if(class IN_LIST bases)
        continue()
      endif()
      set(class_base "${base}")
      if(arg_BY_CLASS)
        string(REGEX REPLACE "Test$" "" word "${class}")
        string(TOLOWER "${word}" word)
        set(class_base "${base}.${word}")
      endif()
      list(REMOVE_DUPLICATES cases_${class})
      foreach(case IN LISTS cases_${class})
        set(name "${class_base}.${case}")
        if(name IN_LIST names)
          message(FATAL_ERROR "${path}: two tests would be named ${name}")
        endif()
        add_test(NAME "${name}"
          COMMAND ${arg_INTERPRETER} "${path}" ${arg_ARGUMENTS} "${class}.test_${case}")
        list(APPEND names "${name}")
        math(EXPR found "${found} + 1")
      endforeach()
    endforeach()
    if(found EQUAL 0)
      message(FATAL_ERROR "${path} holds no test: no test_ method in a unittest.TestCase class")
    endif()
  endforeach()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()
