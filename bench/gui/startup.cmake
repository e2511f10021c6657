# The desktop program's start-up: to its first frame, and from there to the identity data and photo
# of a card that was in the reader before the start, beside the card's own reading time; the peak
# memory and the OpenGL driver's libraries in it.
if(TARGET fasko-gui-app)
  add_executable(fasko-gui-bench "${CMAKE_CURRENT_LIST_DIR}/gui_startup_bench.cpp"
                                 "${CMAKE_CURRENT_LIST_DIR}/process_memory.cpp" "${CMAKE_CURRENT_LIST_DIR}/process_memory.h")
  target_link_libraries(fasko-gui-bench PRIVATE fasko-gui-app ${CMAKE_DL_LIBS})
  jurn_target_defaults(fasko-gui-bench)
endif()
