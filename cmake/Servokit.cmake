# servokit_add_test(NAME name SOURCES a.cpp b.cpp [LIBS lib...] [GUI] [LABELS label...])
# One GoogleTest executable; GUI tests run on Qt's offscreen platform.
function(servokit_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock servokit_test_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  set(_env "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "${_env}" LABELS "${T_LABELS}" TIMEOUT 300)
endfunction()
