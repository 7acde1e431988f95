# One Qt Test executable per unit, registered with CTest. The environment is
# pinned so that results never depend on the machine's display or time zone,
# and every test runs with Qt's test folders (zelvo_core/tests/support).
function(zelvo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test zelvo_test_mode zelvo_test_support ${ARG_LIBS})
  zelvo_set_build_flags(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Paris;LC_ALL=C.UTF-8"
    TIMEOUT 300)
endfunction()
