# Compiles through ccache when it is installed and no other launcher was chosen. The precompiled
# headers need ccache's sloppiness, which is passed in the environment because a fresh machine
# has no ccache.conf. -DORV_CCACHE=OFF turns it off; CCACHE_DISABLE=1 does too, per build.
option(ORV_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(ORV_CCACHE AND CCACHE_PROGRAM)
  foreach(lang C CXX)
    if(NOT CMAKE_${lang}_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_${lang}_COMPILER_LAUNCHER})
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
          CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
    endif()
  endforeach()
  # A cached precompiled header comes back with a new time stamp, which clang would refuse.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()
