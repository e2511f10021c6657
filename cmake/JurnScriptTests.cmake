# The scripts of the checkout as a newcomer meets them (scripts/tests): their usages, scripts/run's
# desktop program started again while it runs, and the compiler cache that the README promises for
# a build of another folder. Each runs with a home of its own (scripts/test-sandbox).
if(NOT JURN_BUILD_TESTS)
  return()
endif()
set(_jurn_script_tests "${PROJECT_SOURCE_DIR}/scripts/tests")
add_test(NAME scripts.usage COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-sandbox" "${_jurn_script_tests}/scripts-usage")
set_tests_properties(scripts.usage PROPERTIES LABELS scripts TIMEOUT 60)
if(TARGET fasko-gui)
  add_test(NAME scripts.run-gui-second-start
           COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-sandbox" "${_jurn_script_tests}/run-gui-second-start"
                   "$<TARGET_FILE:fasko-gui>")
  set_tests_properties(scripts.run-gui-second-start PROPERTIES LABELS scripts TIMEOUT 600)
endif()
if(JURN_CCACHE)
  add_test(NAME scripts.compiler-cache-another-folder
           COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-sandbox" "${_jurn_script_tests}/compiler-cache-another-folder")
  set_tests_properties(scripts.compiler-cache-another-folder PROPERTIES LABELS scripts TIMEOUT 600)
endif()
