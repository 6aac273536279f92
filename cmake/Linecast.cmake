# Build helpers shared by every folder of the project.
include(GoogleTest)

# Warnings for our own targets (not for the libraries we use).
function(linecast_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

if(LINECAST_SANITIZE)
  string(REPLACE "," ";" _san_list "${LINECAST_SANITIZE}")
  set(_san_flags "-fsanitize=${LINECAST_SANITIZE}" -fno-omit-frame-pointer)
  if("undefined" IN_LIST _san_list)
    list(APPEND _san_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_san_flags})
  add_link_options("-fsanitize=${LINECAST_SANITIZE}")
endif()

# Image-processing code: results must not depend on the target's flags.
function(linecast_strict_float target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# linecast_add_test(<name> SOURCES ... [LIBS ...] [DEPENDS ...] [LABELS ...]
#                   [STARVING <test>...] [SANITIZE] [TIMEOUT s])
# One GoogleTest program; every case becomes a CTest test carrying the given
# labels. SANITIZE marks the program for the AddressSanitizer and
# ThreadSanitizer runs of CI: its tests carry the label "sanitize" as well.
# STARVING names its tests (Suite.Name) that starve a stand-in on a busy
# processor (tests/support/starved.h): they all use the same processor, and
# two at once would starve each other's stand-ins past what they judge, so
# no two of them run at the same time.
function(linecast_add_test name)
  cmake_parse_arguments(T "SANITIZE" "TIMEOUT" "SOURCES;LIBS;DEPENDS;LABELS;STARVING" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE linecast_include_root linecast_test_program ${T_LIBS}
                        GTest::gtest GTest::gmock GTest::gtest_main)
  linecast_warnings(${name})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(labels ${T_LABELS})
  if(T_SANITIZE)
    list(APPEND labels sanitize)
    set_property(GLOBAL APPEND PROPERTY LINECAST_SANITIZE_TARGETS ${name} ${T_DEPENDS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Discovery hands a property's value on as separate words, which would cut
  # a list of labels short: the labels are set on the discovered tests
  # afterwards, from a file CTest reads after the one discovery writes.
  if(labels OR T_STARVING)
    set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    set(text "if(${name}_TESTS)\n")
    if(labels)
      string(APPEND text "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\n")
    endif()
    foreach(test IN LISTS T_STARVING)
      string(APPEND text
        "  list(FIND ${name}_TESTS \"${test}\" at)\n"
        "  if(NOT at EQUAL -1)\n"
        "    set_tests_properties(\"${test}\" PROPERTIES RESOURCE_LOCK starved_processor)\n"
        "  endif()\n")
    endforeach()
    string(APPEND text "endif()\n")
    file(WRITE "${label_file}" "${text}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")
  endif()
endfunction()

# The target 'sanitize_tests' builds every program the sanitizer runs need.
function(linecast_finish_sanitize_target)
  get_property(targets GLOBAL PROPERTY LINECAST_SANITIZE_TARGETS)
  add_custom_target(sanitize_tests)
  if(targets)
    list(REMOVE_DUPLICATES targets)
    add_dependencies(sanitize_tests ${targets})
  endif()
endfunction()

# linecast_bundle(<target> DIR <bundle folder> IDENTIFIER <id>)
# Lays a program or module out as a bundle: its code file in
# <folder>/Contents/Linux-x86-64/, its info dictionary in
# <folder>/Contents/Info.plist and an empty <folder>/Contents/Resources/.
set(LINECAST_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
function(linecast_bundle target)
  cmake_parse_arguments(B "" "DIR;IDENTIFIER" "" ${ARGN})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${B_DIR}/Contents/Linux-x86-64"
    LIBRARY_OUTPUT_DIRECTORY "${B_DIR}/Contents/Linux-x86-64")
  file(MAKE_DIRECTORY "${B_DIR}/Contents/Resources")
  set(LINECAST_BUNDLE_IDENTIFIER "${B_IDENTIFIER}")
  get_target_property(LINECAST_BUNDLE_EXECUTABLE ${target} OUTPUT_NAME)
  if(NOT LINECAST_BUNDLE_EXECUTABLE)
    set(LINECAST_BUNDLE_EXECUTABLE ${target})
  endif()
  get_target_property(suffix ${target} SUFFIX)
  if(suffix)
    string(APPEND LINECAST_BUNDLE_EXECUTABLE "${suffix}")
  endif()
  configure_file("${LINECAST_CMAKE_DIR}/Info.plist.in" "${B_DIR}/Contents/Info.plist" @ONLY)
endfunction()

# linecast_carrier_bundle(<target> DIR <bundle folder> IDENTIFIER <id>
#                         APPLICATION <filter application target>)
# Lays <target> out as a bundle that carries a filter application in its
# Contents/Resources, as a plug-in does. The application is copied in on
# every build, so the carrier always holds the current one.
function(linecast_carrier_bundle target)
  cmake_parse_arguments(C "" "DIR;IDENTIFIER;APPLICATION" "" ${ARGN})
  linecast_bundle(${target} DIR "${C_DIR}" IDENTIFIER ${C_IDENTIFIER})
  get_target_property(app_code_dir ${C_APPLICATION} RUNTIME_OUTPUT_DIRECTORY)
  get_filename_component(app_bundle "${app_code_dir}/../.." ABSOLUTE)
  get_filename_component(app_name "${app_bundle}" NAME)
  add_custom_target(${target}_carries_${C_APPLICATION} ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${app_bundle}" "${C_DIR}/Contents/Resources/${app_name}"
    DEPENDS ${C_APPLICATION}
    COMMENT "Placing ${app_name} inside ${target}'s bundle")
  add_dependencies(${target} ${target}_carries_${C_APPLICATION})
endfunction()
