# Read by ctest for each test program (see veltrana_test): lists the program's tests, when the
# program, its settings, this script or its named tests are newer than the last listing, and adds
# them a few to a process, or each in a process of its own.
#
# A test program's start (its libraries, the application object, the display connection, the
# fonts and pictures its first test loads) costs more than most of its tests, so the cases of a
# suite run together, up to GROUP_SIZE to a process: ctest then starts a fraction of the processes
# and still runs the groups side by side. A group is named "<suite>" (or "<suite>#<n>" when the
# suite has several groups, and after its one test when it has one of several). A test named in
# NAMED_FILE to run alone, and every test of a program whose tests each run by themselves (EACH),
# keeps a process of its own under gtest's name (with its parameter, as ctest knows it), so that
# its skip shows and the properties given to it by name apply.
#
# Every test NAMED_FILE names must be one the program lists: a name that is not (a test renamed or
# removed, its setting left behind) stops ctest with an error before any test runs.
#
# Set before: EXE (the program), OUT (the listing kept), WORKING_DIRECTORY, ENVIRONMENT (a list),
# NAMED_FILE ("<how>\t<test>" a line: alone, serial, desktop or checked; a name without a dot names
# a suite, whose groups serial or desktop apply to), GROUP_SIZE, EACH, SETTINGS
# (the file that sets these: listed again when it changes). ctest reads its files under no policy
# settings: list(FIND) stands where if(IN_LIST) would, and words are compared by MATCHES (a
# quoted word that names a variable would be read as that variable's value).

if(NOT EXISTS "${EXE}")
  get_filename_component(program "${EXE}" NAME)
  add_test("${program}_NOT_BUILT" "${program}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${OUT}" OR "${EXE}" IS_NEWER_THAN "${OUT}" OR "${NAMED_FILE}" IS_NEWER_THAN "${OUT}"
   OR "${SETTINGS}" IS_NEWER_THAN "${OUT}" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${OUT}")
  get_filename_component(program "${EXE}" NAME)
  execute_process(COMMAND "${EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXE} did not list its tests (${result}): ${errors}")
  endif()

  # The tests the build names: each keeps a process of its own but those only checked.
  set(named "")
  set(named_suites "")
  set(alone "")
  set(serial "")
  set(desktop "")
  if(EXISTS "${NAMED_FILE}")
    file(STRINGS "${NAMED_FILE}" rows)
    foreach(row IN LISTS rows)
      if(row MATCHES "^([a-z]+)\t(.+)$")
        set(how "${CMAKE_MATCH_1}")
        set(test "${CMAKE_MATCH_2}")
        set("how_${test}" "${how}")
        if(NOT test MATCHES "\\.")
          # A whole suite, its groups as they are.
          list(APPEND named_suites "${test}")
        else()
          list(APPEND named "${test}")
          if(NOT how MATCHES "^checked$")
            list(APPEND alone "${test}")
          endif()
        endif()
        if(how MATCHES "^serial$")
          list(APPEND serial "${test}")
        elseif(how MATCHES "^desktop$")
          list(APPEND desktop "${test}")
        endif()
      endif()
    endforeach()
  endif()

  # "Suite.  # TypeParam = ..." starts a suite; "  Case  # GetParam() = ..." is one of its cases.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(listed "")
  set(own "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set("cases_${suite}" "")
    elseif(line MATCHES "^  ([^ ]+)( +(#.*))?$" AND DEFINED suite)
      set(name "${suite}.${CMAKE_MATCH_1}")
      set("suite_${name}" "${suite}")
      set(ctest_name "${name}")
      if(CMAKE_MATCH_3)
        set(ctest_name "${name}  ${CMAKE_MATCH_3}")
      endif()
      list(APPEND listed "${ctest_name}")
      list(FIND alone "${ctest_name}" alone_at)
      if(EACH OR alone_at GREATER -1)
        list(APPEND own "${ctest_name}")
        set("filter_${ctest_name}" "${name}")
      else()
        list(APPEND "cases_${suite}" "${name}")
      endif()
    endif()
  endforeach()

  set(missing "")
  foreach(test IN LISTS named)
    list(FIND listed "${test}" listed_at)
    if(listed_at EQUAL -1)
      string(APPEND missing "\n  ${how_${test}}: \"${test}\"")
    endif()
  endforeach()
  foreach(test IN LISTS named_suites)
    list(FIND suites "${test}" listed_at)
    if(listed_at EQUAL -1)
      string(APPEND missing "\n  ${how_${test}}: the suite \"${test}\"")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "${program} has no test by these names, which the build gives settings to "
      "(veltrana_tests_alone, veltrana_tests_serial, ALONE, OWN_CORE or the sandboxed runs):${missing}\n"
      "Was a test renamed or removed? Name it as ctest names it: as `${EXE} --gtest_list_tests` "
      "lists it, a test of a parameter table with the comment listed after it.")
  endif()

  set(environment "")
  foreach(variable IN LISTS ENVIRONMENT)
    string(APPEND environment " [==[${variable}]==]")
  endforeach()
  set(content "")
  # A test's or a group's properties by the name given: its own, or its suite's.
  macro(add_group name filter suite)
    set(extra "")
    foreach(given IN ITEMS "${name}" "${suite}")
      list(FIND serial "${given}" serial_at)
      list(FIND desktop "${given}" desktop_at)
      if(serial_at GREATER -1)
        set(extra " RUN_SERIAL TRUE")
      elseif(desktop_at GREATER -1)
        set(extra " RESOURCE_GROUPS desktop:1")
      endif()
    endforeach()
    string(APPEND content "add_test([=[${name}]=] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " SKIP_RETURN_CODE 77${extra} ENVIRONMENT${environment})\n")
  endmacro()
  if(NOT EACH)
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
          add_group("${members}" "${filter}" "${suite}")
        elseif(groups EQUAL 1)
          add_group("${suite}" "${filter}" "${suite}")
        else()
          math(EXPR number "${group} + 1")
          add_group("${suite}#${number}" "${filter}" "${suite}")
        endif()
      endforeach()
    endforeach()
  endif()
  foreach(ctest_name IN LISTS own)
    set(filter "${filter_${ctest_name}}")
    add_group("${ctest_name}" "${filter}" "${suite_${filter}}")
  endforeach()
  file(WRITE "${OUT}" "${content}")
endif()
include("${OUT}")
