# Read by ctest for each test program that is not run test by test (see veltrana_test): lists the
# program's tests, when the program, its settings, this script or the list of tests that run alone
# is newer than the last listing, and adds them a few to a process.
#
# A test program's start (its libraries, the application object, the display connection, the
# fonts and pictures its first test loads) costs more than most of its tests, so the cases of a
# suite run together, up to GROUP_SIZE to a process: ctest then starts a fraction of the processes
# and still runs the groups side by side. A group is named "<suite>" (or "<suite>#<n>" when the
# suite has several groups, and after its one test when it has one of several); a test named in
# ALONE_FILE keeps a process of its own under gtest's
# name (with its parameter, as ctest knows it), so that the properties given to it by name apply.
#
# Set before: EXE (the program), OUT (the listing kept), WORKING_DIRECTORY, ENVIRONMENT (a list),
# ALONE_FILE (one test name a line), GROUP_SIZE, SETTINGS (the file that sets these: listed again
# when it changes).

if(NOT EXISTS "${EXE}")
  get_filename_component(program "${EXE}" NAME)
  add_test("${program}_NOT_BUILT" "${program}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${OUT}" OR "${EXE}" IS_NEWER_THAN "${OUT}" OR "${ALONE_FILE}" IS_NEWER_THAN "${OUT}"
   OR "${SETTINGS}" IS_NEWER_THAN "${OUT}" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${OUT}")
  execute_process(COMMAND "${EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXE} did not list its tests (${result}): ${errors}")
  endif()
  set(ALONE "")
  if(EXISTS "${ALONE_FILE}")
    file(STRINGS "${ALONE_FILE}" ALONE)
  endif()

  # "Suite.  # TypeParam = ..." starts a suite; "  Case  # GetParam() = ..." is one of its cases.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(alone_found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set("cases_${suite}" "")
    elseif(line MATCHES "^  ([^ ]+)( +(#.*))?$" AND DEFINED suite)
      set(name "${suite}.${CMAKE_MATCH_1}")
      set(ctest_name "${name}")
      if(CMAKE_MATCH_3)
        set(ctest_name "${name}  ${CMAKE_MATCH_3}")
      endif()
      list(FIND ALONE "${ctest_name}" alone_at)
      if(alone_at GREATER -1)
        list(APPEND alone_found "${ctest_name}")
        set("filter_${ctest_name}" "${name}")
      else()
        list(APPEND "cases_${suite}" "${name}")
      endif()
    endif()
  endforeach()

  set(environment "")
  foreach(variable IN LISTS ENVIRONMENT)
    string(APPEND environment " [==[${variable}]==]")
  endforeach()
  set(content "")
  macro(add_group name filter)
    string(APPEND content "add_test([=[${name}]=] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " SKIP_RETURN_CODE 77 ENVIRONMENT${environment})\n")
  endmacro()
  foreach(suite IN LISTS suites)
    set(cases ${cases_${suite}})
    list(LENGTH cases count)
    if(count EQUAL 0)
      continue()
    endif()
    math(EXPR groups "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
    math(EXPR last "${groups} - 1")
    foreach(group RANGE ${last})
      math(EXPR first "${group} * ${GROUP_SIZE}")
      list(SUBLIST cases ${first} ${GROUP_SIZE} members)
      list(JOIN members ":" filter)
      list(LENGTH members size)
      if(size EQUAL 1 AND count GREATER 1)
        add_group("${members}" "${filter}")
      elseif(groups EQUAL 1)
        add_group("${suite}" "${filter}")
      else()
        math(EXPR number "${group} + 1")
        add_group("${suite}#${number}" "${filter}")
      endif()
    endforeach()
  endforeach()
  foreach(ctest_name IN LISTS alone_found)
    add_group("${ctest_name}" "${filter_${ctest_name}}")
  endforeach()
  file(WRITE "${OUT}" "${content}")
endif()
include("${OUT}")
