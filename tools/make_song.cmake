# The built-in song's generator: `make_song resources/song.xm` rewrites the module.
add_library(song_composer STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/song_synth.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/song_xm.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/song_notation.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/song_parts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/song_score.cpp)
add_executable(make_song ${CMAKE_CURRENT_SOURCE_DIR}/make_song.cpp)
target_link_libraries(make_song PRIVATE song_composer)
