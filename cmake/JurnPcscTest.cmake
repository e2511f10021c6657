# Tests that talk to the real pcscd with simulated readers and cards.
#
# jurn_add_pcsc_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [READERS <readers.tsv>]
#                    [PROPERTIES ...])
#
# Builds a GoogleTest program like jurn_add_test and gives it a bench of its own: a CTest fixture
# "<name>-pcscd" whose setup test (<name>.pcscd-start) starts pcscd with the simulated readers in a
# private mount namespace and waits until they are listed, and whose cleanup test
# (<name>.pcscd-stop) stops it by its process id. The program's cases get
#   PCSCLITE_CSOCK_NAME  the bench's pcscd socket, so any PC/SC client (libpcsclite) reaches it;
#   CARDSIM_DIR          the bench folder: readers.tsv and one control socket per reader
#                        (cardsim::Bench::fromEnvironment() reads it).
# The cases of one program share its bench and run one at a time (RESOURCE_LOCK); programs run in
# parallel, each against its own pcscd. READERS replaces the default reader list
# (tools/cardsim/bench/readers.tsv). The program links cardsim-control. The variable is set with
# ENVIRONMENT_MODIFICATION, so that PROPERTIES may still give ENVIRONMENT.
#
# The bench needs root for its mount namespace (CI runs as root); a user without root gets a user
# namespace as well.

string(SHA1 _jurn_pcsc_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_jurn_pcsc_hash}" 0 12 _jurn_pcsc_hash)
# Short, because Unix socket paths are: one folder per build tree, one bench per test program.
set(JURN_PCSC_RUN_ROOT "/tmp/jurn-pcsc-${_jurn_pcsc_hash}" CACHE INTERNAL "")

# _jurn_pcsc_bench(<name> <readers file or empty> <labels>): the fixture "<name>-pcscd" with its
# start and stop tests; sets JURN_PCSC_DIR in the caller's scope.
function(_jurn_pcsc_bench name readers_file labels)
  set(dir "${JURN_PCSC_RUN_ROOT}/${name}")
  set(readers "")
  if(readers_file)
    set(readers --readers "${readers_file}")
  endif()
  set(fixture "${name}-pcscd")
  add_test(NAME ${name}.pcscd-start
           COMMAND "${CARDSIM_BENCH}" start "${dir}" --bin "$<TARGET_FILE_DIR:jurn-cardsim-ifd>" ${readers})
  set_tests_properties(${name}.pcscd-start PROPERTIES FIXTURES_SETUP ${fixture} LABELS "${labels}")
  add_test(NAME ${name}.pcscd-stop COMMAND "${CARDSIM_BENCH}" stop "${dir}")
  set_tests_properties(${name}.pcscd-stop PROPERTIES FIXTURES_CLEANUP ${fixture} LABELS "${labels}")
  set(JURN_PCSC_DIR "${dir}" PARENT_SCOPE)
endfunction()

function(jurn_add_pcsc_test name)
  if(NOT JURN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "READERS" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  _jurn_pcsc_bench(${name} "${ARG_READERS}" "${ARG_LABELS}")
  set(fixture "${name}-pcscd")
  jurn_add_test(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} cardsim-control LABELS ${ARG_LABELS}
    PROPERTIES FIXTURES_REQUIRED ${fixture} RESOURCE_LOCK ${fixture}
               ENVIRONMENT_MODIFICATION "PCSCLITE_CSOCK_NAME=set:${JURN_PCSC_DIR}/pcscd.comm"
               ${ARG_PROPERTIES})
  add_dependencies(${name} jurn-cardsim-ifd cardsim-ctl)
endfunction()

# jurn_add_pcsc_script_test(<name> COMMAND ... [LABELS ...] [READERS <readers.tsv>] [PROPERTIES ...])
# One test that is a command (a script), with a bench of its own as above: PCSCLITE_CSOCK_NAME and
# CARDSIM_DIR reach it, and it runs through scripts/test-sandbox like every test program.
function(jurn_add_pcsc_script_test name)
  if(NOT JURN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "READERS" "COMMAND;LABELS;PROPERTIES" ${ARGN})
  _jurn_pcsc_bench(${name} "${ARG_READERS}" "${ARG_LABELS}")
  set(fixture "${name}-pcscd")
  add_test(NAME ${name} COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-sandbox" ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" FIXTURES_REQUIRED ${fixture} RESOURCE_LOCK ${fixture}
    ENVIRONMENT_MODIFICATION "PCSCLITE_CSOCK_NAME=set:${JURN_PCSC_DIR}/pcscd.comm;CARDSIM_DIR=set:${JURN_PCSC_DIR}"
    ${ARG_PROPERTIES})
endfunction()
