# Shared build helpers: the warnings target, libraries, programs and tests.

add_library(veltrana_warnings INTERFACE)
target_compile_options(veltrana_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

# veltrana_unity(<target>): a target's sources are compiled together, a few to a unit: they share
# most of their headers (Qt's, the project's own), which are then read once. The sources that
# include Xlib's headers are left out once every target has its sources (veltrana_unity_finish).
function(veltrana_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  # In a unit each source is an included file, and GCC takes a class of one source's anonymous
  # namespace (a test fixture) for a header's class that other units could see.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set_property(GLOBAL APPEND PROPERTY VELTRANA_UNITY_TARGETS ${target})
endfunction()

# A source that includes Xlib's headers stays on its own: their macros (None, Bool, KeyPress...)
# break Qt's headers. Called at the end of the top-level list, when the parts have added theirs.
function(veltrana_unity_finish)
  get_property(targets GLOBAL PROPERTY VELTRANA_UNITY_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR ${folder})
      if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<" AND EXISTS "${path}")
        file(STRINGS ${path} xlib REGEX "^#include <X11/" LIMIT_COUNT 1)
        if(xlib)
          set_source_files_properties(${path} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# veltrana_library(<name> SOURCES ... LIBS ...)
# One static library per subsystem folder; includes are rooted at the source root.
function(veltrana_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE veltrana_warnings)
  veltrana_unity(${name})
endfunction()

# veltrana_program(<name> SOURCES ... LIBS ...): an executable of the program folder.
function(veltrana_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} veltrana_warnings)
endfunction()

# veltrana_test(<name> [GUI] [OWN_DISPLAY] SOURCES ... LIBS ... [ALONE <test> ...] [GROUP_SIZE <n>])
# A GoogleTest executable under build/tests. GUI tests get a QApplication on an Xvfb display
# that the test program starts for itself (a shared display's pointer, focus and clipboard are
# taken by the programs beside it), the others a QCoreApplication. OWN_DISPLAY tests get one too,
# and each of their tests runs in a process of its own, under gtest's name. The other programs'
# tests run a few to a process, the cases of one suite together, up to GROUP_SIZE (10; fewer for
# tests that each start whole programs, so that no group runs long on a machine of two
# processors) (cmake/TestGroups.cmake); a test named in ALONE (as ctest names it) keeps a process
# and a ctest name of its own, so that its skip shows or the properties given to it by name apply.
function(veltrana_test name)
  if(NOT VELTRANA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI;OWN_DISPLAY" "GROUP_SIZE" "SOURCES;LIBS;ALONE" ${ARGN})
  if(NOT ARG_GROUP_SIZE)
    set(ARG_GROUP_SIZE 10)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI OR ARG_OWN_DISPLAY)
    set(main veltrana_gtest_gui_main)
  else()
    set(main veltrana_gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} GTest::gtest veltrana_warnings)
  # The tests' own code is compiled lightly: most of its time goes to the optimiser and the
  # debugging information of the test macros, while the code under test comes optimised from its
  # libraries. -Og leaves out the optimisations that cost the most to make: the test build takes
  # about a tenth less than at -O1, and the tests' own loops are few and small. Line tables are
  # kept for the backtraces of a failing test.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og -g1>)
  # Its sources are compiled a few to a unit, as the libraries' are (the test framework's headers
  # are read once too).
  veltrana_unity(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VELTRANA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    VELTRANA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELTRANA_PROGRAM_DIR="${VELTRANA_PROGRAM_DIR}")
  set(environment "QT_QPA_PLATFORM=xcb;VELTRANA_PROGRAM_DIR=${VELTRANA_PROGRAM_DIR}")
  set(each FALSE)
  if(ARG_OWN_DISPLAY)
    set(each TRUE)
  endif()
  # The tests are listed as ctest reads its files, again whenever the program or the tests it
  # names are newer than the last listing; a program not built is a failing test.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  set(named_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_named.txt")
  string(CONCAT script
    "set(EXE [==[$<TARGET_FILE:${name}>]==])\n"
    "set(OUT [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake]==])\n"
    "set(WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(ENVIRONMENT [==[${environment}]==])\n"
    "set(NAMED_FILE [==[${named_file}]==])\n"
    "set(GROUP_SIZE ${ARG_GROUP_SIZE})\n"
    "set(EACH ${each})\n"
    "set(SETTINGS [==[${include_file}]==])\n"
    "include([==[${PROJECT_SOURCE_DIR}/cmake/TestGroups.cmake]==])\n")
  file(GENERATE OUTPUT "${include_file}" CONTENT "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  set_property(GLOBAL APPEND PROPERTY VELTRANA_TEST_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY VELTRANA_TEST_NAMED_FILE_${name} "${named_file}")
  if(ARG_ALONE)
    veltrana_tests_alone(${name} ${ARG_ALONE})
  endif()
endfunction()

# veltrana_tests_named(<program> <how> <test> ...): tests of <program> (as ctest names them) that
# the build names one by one: "alone" (a process and a ctest name of their own), "serial" (alone,
# with nothing beside them: RUN_SERIAL), "desktop" (alone, holding one of the test command's
# desktops: RESOURCE_GROUPS desktop:1) or "checked" (named elsewhere, by a command that runs them
# by their name). For serial and desktop a name without a dot names a whole suite, whose groups
# take the property as they are. As ctest reads its files, a name that the program does not list
# stops the run with an error naming it: a test renamed under a setting never loses that setting
# unseen.
function(veltrana_tests_named program how)
  if(NOT VELTRANA_BUILD_TESTS)
    return()
  endif()
  if(NOT how MATCHES "^(alone|serial|desktop|checked)$")
    message(FATAL_ERROR "veltrana_tests_named: \"${how}\" is none of alone, serial, desktop, checked")
  endif()
  get_property(programs GLOBAL PROPERTY VELTRANA_TEST_PROGRAMS)
  if(NOT program IN_LIST programs)
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: ${how} tests named for \"${program}\", which is no test program "
      "made before this line (veltrana_test)")
  endif()
  foreach(test IN LISTS ARGN)
    if(test MATCHES "[\t\n]")
      message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: the test name \"${test}\" holds a tab or a line break")
    endif()
    if(NOT test MATCHES "\\." AND how MATCHES "^(alone|checked)$")
      message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: \"${test}\" names no test (<suite>.<test>)")
    endif()
    set_property(GLOBAL APPEND PROPERTY VELTRANA_TEST_NAMED_${program} "${how}\t${test}")
  endforeach()
endfunction()

# veltrana_tests_alone(<program> <test> ...): tests of <program> (as ctest names them) that keep a
# process and a ctest name of their own: one that may be skipped (so that ctest reports it
# skipped), or one given properties by name.
function(veltrana_tests_alone program)
  veltrana_tests_named(${program} alone ${ARGN})
endfunction()

# veltrana_tests_serial(<program> <test> ...): tests of <program> that run alone, each in a process
# of its own with nothing beside it (ctest's RUN_SERIAL); or whole suites, their groups with
# nothing beside them.
function(veltrana_tests_serial program)
  veltrana_tests_named(${program} serial ${ARGN})
endfunction()

# Writes each test program's named tests, once every part has named its own (a file changed only
# when its list changes, so that the program's tests are listed again only then).
function(veltrana_tests_finish)
  get_property(programs GLOBAL PROPERTY VELTRANA_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    get_property(named GLOBAL PROPERTY VELTRANA_TEST_NAMED_${program})
    get_property(file GLOBAL PROPERTY VELTRANA_TEST_NAMED_FILE_${program})
    list(JOIN named "\n" text)
    file(GENERATE OUTPUT "${file}" CONTENT "${text}\n")
  endforeach()
endfunction()

# veltrana_benchmark(<name> SOURCES ... LIBS ...): built only when Google Benchmark is found.
function(veltrana_benchmark name)
  if(NOT VELTRANA_BUILD_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark veltrana_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
