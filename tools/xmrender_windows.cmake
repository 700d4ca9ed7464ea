# xmrender.exe: the offline renderer for Windows. Debian has no mingw-w64 libsndfile, so WAV files
# are written by platform/windows/wav_file.cpp behind the same calls; the built-in song comes in
# through the intro's resource script.
if(WIN32)
  set(_xmrender_rc ${CMAKE_BINARY_DIR}/resources/textro.rc)
  add_executable(xmrender ${XMRENDER_SOURCES}
    ${CMAKE_SOURCE_DIR}/platform/windows/wav_file.cpp
    ${CMAKE_SOURCE_DIR}/platform/windows/binary_stdout.cpp
    ${_xmrender_rc})
  # The resource compiler does not report the files the script names: a new song must rebuild it.
  file(GLOB _xmrender_rc_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.tga
    ${CMAKE_SOURCE_DIR}/resources/*.xm ${CMAKE_SOURCE_DIR}/resources/*.ico)
  set_source_files_properties(${_xmrender_rc} PROPERTIES OBJECT_DEPENDS "${_xmrender_rc_inputs}")
  target_include_directories(xmrender PRIVATE ${CMAKE_SOURCE_DIR}/platform/windows)
  target_link_libraries(xmrender PRIVATE textro_core)
  set_target_properties(xmrender PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
