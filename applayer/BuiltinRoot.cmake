# The built-in root certificate of jurn-applayer: a DER file named by JURN_BUILTIN_ROOT_DER, made
# into a source of the library at build time. The default is the test PKI's root (made by the
# build's cardsim-images target); a deployment sets the variable to its national root.
set(JURN_BUILTIN_ROOT_DER "" CACHE FILEPATH
    "DER file of the national PKI's root certificate built into jurn-applayer (empty: the test PKI's root)")
set(jurn_root_der "${JURN_BUILTIN_ROOT_DER}")
set(jurn_root_depends "${JURN_BUILTIN_ROOT_DER}")
if(NOT jurn_root_der)
  set(jurn_root_der "${JURN_CARDSIM_IMAGES}/pki/root-ca.der")
  set(jurn_root_depends "${JURN_CARDSIM_IMAGES}/cards.tsv")
endif()
set(jurn_root_source "${CMAKE_CURRENT_BINARY_DIR}/BuiltinRootData.cpp")
add_custom_command(
  OUTPUT "${jurn_root_source}"
  COMMAND "${CMAKE_COMMAND}" -DINPUT=${jurn_root_der} -DOUTPUT=${jurn_root_source}
          -P "${CMAKE_CURRENT_LIST_DIR}/EmbedDer.cmake"
  DEPENDS ${jurn_root_depends} "${CMAKE_CURRENT_LIST_DIR}/EmbedDer.cmake"
  COMMENT "Building in the root certificate ${jurn_root_der}"
  VERBATIM)
target_sources(jurn-applayer PRIVATE "${jurn_root_source}")
if(NOT JURN_BUILTIN_ROOT_DER)
  add_dependencies(jurn-applayer cardsim-images)
endif()

# The framework's tests read the test PKI's files.
if(TARGET jurn-applayer-unit-tests)
  target_compile_definitions(jurn-applayer-unit-tests PRIVATE JURN_TEST_PKI_DIR="${JURN_CARDSIM_IMAGES}/pki")
  add_dependencies(jurn-applayer-unit-tests cardsim-images)
endif()
