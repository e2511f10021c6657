# Compiles every .java file below SOURCES into CLASSES and packs them into the jar OUTPUT
# (cmake -P, so that the file list is read when the sources exist).
file(GLOB_RECURSE sources "${SOURCES}/*.java")
file(MAKE_DIRECTORY "${CLASSES}")
execute_process(COMMAND "${JAVAC}" -nowarn -encoding UTF-8 -d "${CLASSES}" ${sources} RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "javac failed")
endif()
execute_process(COMMAND "${JAR}" cf "${OUTPUT}" -C "${CLASSES}" . RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "jar failed")
endif()
