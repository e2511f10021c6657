# GAPI: the PDF preview beside pdftoppm and of a very large page, and identity data and photo through GAPI beside the SDK's
# own reading. Run it with bench/gui/run-gapi.sh.
if(TARGET fasko-gui-core AND TARGET cardsim-control)
  add_executable(fasko-gui-gapi-bench "${CMAKE_CURRENT_LIST_DIR}/gapi_bench.cpp")
  target_link_libraries(fasko-gui-gapi-bench PRIVATE fasko-gui-core cardsim-control jurn-poppler-testkit)
  jurn_target_defaults(fasko-gui-gapi-bench)
  add_dependencies(fasko-gui-gapi-bench jurn-cardsim-ifd cardsim-ctl cardsim-images)
endif()
