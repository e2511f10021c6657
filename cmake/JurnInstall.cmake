# What `cmake --install` puts in place: a working installation of the SDK, the PKCS#11 module and
# the minidriver, each finding the project's libraries through its run path alone.
#
#   <libdir>/libjurn-lib.so                 the SDK (RUNPATH $ORIGIN/jurn)
#   <libdir>/jurn/                          the libraries it needs, the PIN dialog helper and the
#                                           in-process PIN windows (for a host with Qt Widgets),
#                                           which the dialogs library finds beside itself, and the
#                                           PAC files' evaluator, which the application layer finds
#                                           beside itself
#   <libdir>/pkcs11/libjurn-pkcs11.so       the PKCS#11 module, where Debian keeps them
#                                           (RUNPATH $ORIGIN/../jurn)
#   <libdir>/jurn-mdrv/, lib32/jurn-mdrv/   the 64-bit and 32-bit minidriver, each with its PIN-pad
#                                           window program beside it (it links no project library)
#   <includedir>/jurn/                      eidlib.h and eidErrors.h
#   <libdir>/pkgconfig/jurn-lib.pc          for `pkg-config --cflags --libs jurn-lib`
#   share/p11-kit/modules/jurn.module       the module file through which p11-kit, and so NSS and
#                                           GnuTLS programs, load the PKCS#11 module
#   share/java/jurnlib.jar                  the Java binding's classes, where Debian keeps jars
#   <libdir>/libjurn-libj.so, libjurn-libcs.so
#                                           the bindings' native libraries, beside the SDK
#   lib/cli/jurnlib_dotNet/                 the .NET assembly, where Debian keeps them, with its
#                                           .dll.config that maps the native library to its path
#   lib/libjurn-nonfree-plugin.so           the identity service plug-in, in lib whatever <libdir>
#                                           is (RUNPATH to <libdir>, where the SDK it links lies)
#
# <libdir> is GNUInstallDirs' CMAKE_INSTALL_LIBDIR, fixed when the build is configured: lib for
# any prefix, lib/x86_64-linux-gnu when the build is configured with CMAKE_INSTALL_PREFIX=/usr.
#
# Included by the top CMakeLists.txt after every component, so that every target exists.
include(GNUInstallDirs)

# _jurn_install_libraries(<destination> <run path> <target>...): each library that is built, into
# the destination, finding the project's libraries through the run path.
function(_jurn_install_libraries destination rpath)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      set_target_properties(${lib} PROPERTIES INSTALL_RPATH "${rpath}")
      install(TARGETS ${lib} LIBRARY DESTINATION "${destination}")
      set_property(GLOBAL APPEND PROPERTY JURN_INSTALLED_TARGETS ${lib})
    endif()
  endforeach()
endfunction()

set(_jurn_private_dir "${CMAKE_INSTALL_LIBDIR}/jurn")
_jurn_install_libraries("${_jurn_private_dir}" "$ORIGIN" jurn-common jurn-cardlayer jurn-dlgswin32
                        jurn-dlgswin32-widgets jurn-poppler jurn-applayer)
foreach(program jurn-dlgswin32-helper jurn-pac-evaluator)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${program} RUNTIME DESTINATION "${_jurn_private_dir}")
    set_property(GLOBAL APPEND PROPERTY JURN_INSTALLED_TARGETS ${program})
  endif()
endforeach()

if(TARGET jurn-lib)
  set_target_properties(jurn-lib PROPERTIES INSTALL_RPATH "$ORIGIN/jurn")
  install(TARGETS jurn-lib LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
  set_property(GLOBAL APPEND PROPERTY JURN_INSTALLED_TARGETS jurn-lib)
  # The build's copy of the public headers: a folder that holds nothing else.
  install(DIRECTORY "${CMAKE_BINARY_DIR}/eidlib-include/" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/jurn")
  # Relocatable: the prefix is found from the file's own folder, so that an installation into any
  # prefix (cmake --install --prefix) answers with its own paths.
  file(RELATIVE_PATH _jurn_pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/jurn-lib.pc.in" "${CMAKE_BINARY_DIR}/jurn-lib.pc" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/jurn-lib.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endif()

if(TARGET jurn-pkcs11)
  set_target_properties(jurn-pkcs11 PROPERTIES INSTALL_RPATH "$ORIGIN/../jurn")
  install(TARGETS jurn-pkcs11 LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkcs11")
  set_property(GLOBAL APPEND PROPERTY JURN_INSTALLED_TARGETS jurn-pkcs11)
  # The module's path is only known at install time (the prefix may be given then): p11-kit takes
  # a relative path as one inside its own module folder, so the file names the module in full.
  install(CODE "
    set(module \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkcs11/$<TARGET_FILE_NAME:jurn-pkcs11>\")
    set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/p11-kit/modules/jurn.module\")
    message(STATUS \"Installing: \${file}\")
    file(WRITE \"\${file}\" \"# The Torlanda national identity card (JURN)\\nmodule: \${module}\\n\")
  ")
endif()

# The plug-in stays in lib under any prefix, and finds the SDK in <libdir> from there: $ORIGIN when
# they share lib, $ORIGIN/x86_64-linux-gnu under /usr.
#
# `cmake --install` writes that run path over the one the plug-in was linked with in the build tree,
# in place: the build's must be at least as long. A build configured for one layout and then for the
# other (scripts/run's lib layout, then the README's /usr) is installed without being linked again,
# so the build's run path leaves room for the longest that either layout, or the one configured,
# installs: $ORIGIN spelt long enough ($ORIGIN/./.), the same link in every layout.
if(TARGET jurn-nonfree-plugin)
  function(_jurn_plugin_rpath libdir out)
    file(RELATIVE_PATH to_libdir "/prefix/lib" "/prefix/${libdir}")
    if(to_libdir STREQUAL "")
      set(${out} "$ORIGIN" PARENT_SCOPE)
    else()
      set(${out} "$ORIGIN/${to_libdir}" PARENT_SCOPE)
    endif()
  endfunction()
  _jurn_plugin_rpath("${CMAKE_INSTALL_LIBDIR}" _jurn_plugin_rpath)
  set(_jurn_plugin_build_rpath "$ORIGIN")
  foreach(_libdir lib "lib/${CMAKE_LIBRARY_ARCHITECTURE}" "${CMAKE_INSTALL_LIBDIR}")
    _jurn_plugin_rpath("${_libdir}" _rpath)
    string(LENGTH "${_rpath}" _needed)
    string(LENGTH "${_jurn_plugin_build_rpath}" _length)
    while(_length LESS _needed)
      string(APPEND _jurn_plugin_build_rpath "/.")
      math(EXPR _length "${_length} + 2")
    endwhile()
  endforeach()
  set_target_properties(jurn-nonfree-plugin PROPERTIES INSTALL_RPATH "${_jurn_plugin_rpath}"
                                                       BUILD_RPATH "${_jurn_plugin_build_rpath}")
  install(TARGETS jurn-nonfree-plugin LIBRARY DESTINATION lib)
  set_property(GLOBAL APPEND PROPERTY JURN_INSTALLED_TARGETS jurn-nonfree-plugin)
endif()

# The bindings: their native libraries find the project's libraries as the SDK does.
_jurn_install_libraries("${CMAKE_INSTALL_LIBDIR}" "$ORIGIN/jurn" jurn-libj jurn-libcs)
if(TARGET jurn-libj-jar)
  install(FILES "${JURN_LIBJ_JAR}" DESTINATION "${CMAKE_INSTALL_DATADIR}/java")
  set_property(GLOBAL APPEND PROPERTY JURN_INSTALLED_TARGETS jurn-libj-jar)
endif()
if(TARGET jurn-libcs-assembly)
  install(FILES "${JURN_LIBCS_DLL}" DESTINATION "lib/cli/jurnlib_dotNet")
  set_property(GLOBAL APPEND PROPERTY JURN_INSTALLED_TARGETS jurn-libcs-assembly)
  # Mono finds the native library through the assembly's map, written at install time with the
  # library's full path (the prefix may be given only then), so that no LD_LIBRARY_PATH is needed.
  install(CODE "
    set(library \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:jurn-libcs>\")
    set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/cli/jurnlib_dotNet/jurnlib_dotNet.dll.config\")
    message(STATUS \"Installing: \${file}\")
    file(WRITE \"\${file}\" \"<configuration>\\n  <dllmap dll=\\\"jurn-libcs\\\" target=\\\"\${library}\\\"/>\\n</configuration>\\n\")
  ")
endif()

foreach(bits 64 32)
  if(TARGET jurn-mdrv${bits})
    set(dir "${CMAKE_INSTALL_LIBDIR}/jurn-mdrv")
    if(bits EQUAL 32)
      set(dir "lib32/jurn-mdrv")
    endif()
    install(TARGETS jurn-mdrv${bits} LIBRARY DESTINATION "${dir}")
    set_property(GLOBAL APPEND PROPERTY JURN_INSTALLED_TARGETS jurn-mdrv${bits})
    if(TARGET jurn-mdrv-pinpad)
      install(TARGETS jurn-mdrv-pinpad RUNTIME DESTINATION "${dir}")
      set_property(GLOBAL APPEND PROPERTY JURN_INSTALLED_TARGETS jurn-mdrv-pinpad)
    endif()
  endif()
endforeach()

# What an installation and its check need of a build: every target whose files `cmake --install`
# installs, and the simulated card service that scripts/check-install starts. A build of this target
# alone can be installed and checked (scripts/check-install-layouts builds no more).
get_property(_jurn_installed_targets GLOBAL PROPERTY JURN_INSTALLED_TARGETS)
add_custom_target(check-install-needs)
foreach(_target ${_jurn_installed_targets} cardsim-ctl jurn-cardsim-ifd cardsim-images)
  if(TARGET ${_target})
    add_dependencies(check-install-needs ${_target})
  endif()
endforeach()

# The tree as most CMake users build it, with CMake's default generator (Unix Makefiles): every file
# that a target needs from another target comes after that target (configured only, not built).
if(JURN_BUILD_TESTS)
  add_test(NAME install.make-dependencies
           COMMAND "${PROJECT_SOURCE_DIR}/scripts/check-make-dependencies" "${PROJECT_SOURCE_DIR}")
  set_tests_properties(install.make-dependencies PROPERTIES LABELS install TIMEOUT 300)
  # Started by hand with what it cannot use, the installation check says what it needs before it
  # does anything: a table of arguments and the message each gets.
  set(_jurn_check_install_cases
      "usage|^usage: check-install \\[--readme FILE\\] BUILD \\[PREFIX\\]"
      "not-a-build|${PROJECT_SOURCE_DIR}|check-install: .* is not a build folder \\(no CMakeCache.txt\\)"
      "prefix-not-empty|${CMAKE_BINARY_DIR}|${PROJECT_SOURCE_DIR}|check-install: the prefix .* is not empty"
      "prefix-in-build|${CMAKE_BINARY_DIR}|${CMAKE_BINARY_DIR}/prefix|check-install: the prefix .* lies inside the build folder")
  foreach(_case IN LISTS _jurn_check_install_cases)
    string(REPLACE "|" ";" _case "${_case}")
    list(POP_FRONT _case _name)
    list(POP_BACK _case _expected)
    add_test(NAME install.check-install-needs.${_name} COMMAND "${PROJECT_SOURCE_DIR}/scripts/check-install" ${_case})
    set_tests_properties(install.check-install-needs.${_name} PROPERTIES LABELS install TIMEOUT 60
                         PASS_REGULAR_EXPRESSION "${_expected}")
  endforeach()
endif()

# The installation, tried as its users try it: installed into a fresh prefix, outside programs (the
# README's examples) built and run against the simulated card, and p11-kit listing the module
# through the installed module file. scripts/check-install runs as a newcomer runs it, from the
# checkout with the build folder's relative path, and starts its own card service; it must leave the
# person's home and the build's demo folders as they were. A second run takes a README whose
# sections go on long after their examples, and a prefix of its own, which it keeps. Each keeps what
# its programs write in a home of its own: the two run side by side.
if(JURN_BUILD_TESTS AND TARGET jurn-lib AND TARGET jurn-pkcs11 AND TARGET cardsim-ctl)
  file(RELATIVE_PATH _jurn_build_from_source "${PROJECT_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
  add_test(NAME install.sdk-and-pkcs11
           COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-sandbox" scripts/tests/check-install-leaves-homes
                   "${_jurn_build_from_source}"
           WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
  add_test(NAME install.check-install-long-readme
           COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-sandbox"
                   "${PROJECT_SOURCE_DIR}/scripts/tests/check-install-long-readme" "${CMAKE_BINARY_DIR}")
  set_tests_properties(install.sdk-and-pkcs11 install.check-install-long-readme PROPERTIES LABELS install TIMEOUT 600)
endif()
