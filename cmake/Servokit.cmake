# servokit_add_test(NAME name SOURCES a.cpp b.cpp [LIBS lib...] [GUI] [LABELS label...])
# One GoogleTest executable. GUI tests get a QApplication on Qt's offscreen platform; the others a
# QCoreApplication, so a device-layer test links no widgets.
function(servokit_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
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
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${_properties})
  # The test executables alone, for a build that needs nothing else (the sanitizer build of
  # scripts/run-tests.sh). The lab's are built too: ctest would list them as not built otherwise.
  if(NOT TARGET servokit_test_executables)
    add_custom_target(servokit_test_executables)
  endif()
  add_dependencies(servokit_test_executables ${T_NAME})
endfunction()
