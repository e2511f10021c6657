# The desktop program's start-up: to its first frame, and to the identity data and photo of a card
# that was in the reader before the start, beside the card's own reading time; peak memory.
if(TARGET fasko-gui-app)
  add_executable(fasko-gui-bench "${CMAKE_CURRENT_LIST_DIR}/gui_startup_bench.cpp")
  target_link_libraries(fasko-gui-bench PRIVATE fasko-gui-app)
  jurn_target_defaults(fasko-gui-bench)
endif()
