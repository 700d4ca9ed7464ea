# The offline renderer: any XM module (or the built-in song) to WAV with the intro's own
# block rendering. Needs libsndfile (Debian: libsndfile1-dev) and the embedded resources.
if(NOT WIN32)
  pkg_check_modules(SNDFILE IMPORTED_TARGET sndfile)
  if(SNDFILE_FOUND AND TARGET textro_resources)
    add_executable(xmrender ${CMAKE_CURRENT_SOURCE_DIR}/xmrender.cpp)
    target_link_libraries(xmrender PRIVATE textro_resources textro_core PkgConfig::SNDFILE)
    set_target_properties(xmrender PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  elseif(NOT SNDFILE_FOUND)
    message(STATUS "xmrender skipped: libsndfile not found (apt-get install libsndfile1-dev)")
  endif()
endif()
