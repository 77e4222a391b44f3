# servokit_add_test(NAME name SOURCES a.cpp b.cpp [LIBS lib...] [GUI] [EACH_CASE] [LABELS label...])
# One GoogleTest executable. GUI tests get a QApplication on Qt's offscreen platform; the others a
# QCoreApplication, so a device-layer test links no widgets.
# The executable is one ctest entry that runs all its cases: on virtual time a case takes less than
# the process start. EACH_CASE makes every case an entry of its own, for executables whose cases wait
# in real time (sockets, programs of their own), so that ctest runs those waits side by side.
function(servokit_add_test)
  cmake_parse_arguments(T "GUI;EACH_CASE" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    set(_main servokit_test_main)
  else()
    set(_main servokit_test_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock ${_main})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  set(_properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  if(T_LABELS)
    list(APPEND _properties LABELS "${T_LABELS}")
  endif()
  # A parameterized case is named by its name generator's name; CMake's "pretty values" would
  # append a dump of the parameter's bytes (which differ from build to build) to it.
  if(T_EACH_CASE)
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${_properties})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ${_properties})
  endif()
  # The test executables alone, for a build that needs nothing else (the sanitizer build of
  # scripts/run-tests.sh). The lab's are built too: ctest would list them as not built otherwise.
  if(NOT TARGET servokit_test_executables)
    add_custom_target(servokit_test_executables)
  endif()
  add_dependencies(servokit_test_executables ${T_NAME})
endfunction()
