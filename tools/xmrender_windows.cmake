# xmrender.exe: the offline renderer for Windows. Debian has no mingw-w64 libsndfile, so WAV files
# are written by platform/windows/wav_file.cpp behind the same calls; the built-in song comes in
# through the intro's resource script.
if(WIN32)
  add_executable(xmrender ${CMAKE_CURRENT_SOURCE_DIR}/xmrender.cpp
    ${CMAKE_SOURCE_DIR}/platform/windows/wav_file.cpp
    ${CMAKE_SOURCE_DIR}/platform/windows/binary_stdout.cpp
    ${CMAKE_BINARY_DIR}/resources/textro.rc)
  target_include_directories(xmrender PRIVATE ${CMAKE_SOURCE_DIR}/platform/windows)
  target_link_libraries(xmrender PRIVATE textro_core)
  set_target_properties(xmrender PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
