# make_art: draws the built-in pictures (font sheet, page surface, backdrop, page pictures, icon).
add_executable(make_art
  ${CMAKE_CURRENT_SOURCE_DIR}/make_art.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/art_canvas.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/art_shapes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/art_font.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/art_backdrops.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/art_page_pictures.cpp)
