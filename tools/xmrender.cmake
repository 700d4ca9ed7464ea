# The offline renderer: any XM module (or the built-in song) to WAV with the intro's own
# block rendering. Needs libsndfile and libsamplerate (Debian: libsndfile1-dev, libsamplerate0-dev)
# and the embedded resources. The sources are shared with xmrender.exe (xmrender_windows.cmake).
# Batch jobs fork on Linux and run one after another on Windows; Linux overwrites an existing
# output file in place.
if(WIN32)
  set(XMRENDER_PLATFORM windows)
else()
  set(XMRENDER_PLATFORM linux)
endif()
set(XMRENDER_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xmrender.cpp ${CMAKE_CURRENT_SOURCE_DIR}/xmrender_info.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xmrender_input.cpp ${CMAKE_SOURCE_DIR}/platform/${XMRENDER_PLATFORM}/process_jobs.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xmrender_output.cpp ${CMAKE_SOURCE_DIR}/platform/${XMRENDER_PLATFORM}/sound_file_writer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xmrender_song_end.cpp)
if(NOT WIN32)
  pkg_check_modules(SNDFILE IMPORTED_TARGET sndfile)
  pkg_check_modules(SAMPLERATE IMPORTED_TARGET samplerate)
  if(SNDFILE_FOUND AND SAMPLERATE_FOUND AND TARGET textro_resources)
    add_executable(xmrender ${XMRENDER_SOURCES})
    # It never plays, so no SDL, GL or X libraries to map and resolve at every start.
    target_link_libraries(xmrender PRIVATE textro_resources textro_music textro_no_audio_device
                          PkgConfig::SNDFILE PkgConfig::SAMPLERATE)
    # The C++ runtime linked in: resolving its symbols at every start cost a renderer run
    # over a short song half a millisecond.
    target_link_options(xmrender PRIVATE -Wl,--as-needed -static-libstdc++ -static-libgcc)
    set_target_properties(xmrender PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  elseif(NOT SNDFILE_FOUND OR NOT SAMPLERATE_FOUND)
    message(STATUS "xmrender skipped: libsndfile or libsamplerate not found (apt-get install libsndfile1-dev libsamplerate0-dev)")
  endif()
endif()
