# The data that a visible signature embeds, generated into a source file of jurn-poppler: the fonts
# TeX Gyre Heros regular, italic and bold from Debian's fonts-texgyre (their programs, PostScript
# names, metrics and width tables) and the pictures in this folder.
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)

set(JURN_TEXGYRE_FOLDERS /usr/share/texmf/fonts/opentype/public/tex-gyre /usr/share/fonts/opentype/texgyre)
set(JURN_APPEARANCE_INPUTS "")
foreach(style regular italic bold)
  find_file(JURN_HEROS_${style} texgyreheros-${style}.otf PATHS ${JURN_TEXGYRE_FOLDERS} NO_DEFAULT_PATH)
  if(NOT JURN_HEROS_${style})
    message(FATAL_ERROR "texgyreheros-${style}.otf not found: install fonts-texgyre (scripts/setup does)")
  endif()
  list(APPEND JURN_APPEARANCE_INPUTS "${JURN_HEROS_${style}}")
endforeach()
foreach(picture logo banner-national-card banner-residence-permit)
  list(APPEND JURN_APPEARANCE_INPUTS "${CMAKE_CURRENT_LIST_DIR}/${picture}.jpg")
endforeach()

add_executable(jurn-poppler-resources "${CMAKE_CURRENT_LIST_DIR}/ResourceGenerator.cpp")
target_link_libraries(jurn-poppler-resources PRIVATE Freetype::Freetype ZLIB::ZLIB)
jurn_target_defaults(jurn-poppler-resources NO_SANITIZE)

set(JURN_POPPLER_RESOURCES "${CMAKE_CURRENT_BINARY_DIR}/AppearanceResources.cpp")
add_custom_command(
  OUTPUT "${JURN_POPPLER_RESOURCES}"
  COMMAND jurn-poppler-resources "${JURN_POPPLER_RESOURCES}" ${JURN_APPEARANCE_INPUTS}
  DEPENDS jurn-poppler-resources ${JURN_APPEARANCE_INPUTS}
  COMMENT "Generating the fonts and pictures of the signature appearance"
  VERBATIM)
