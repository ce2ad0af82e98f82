# Cross compiling real Windows x64 binaries on Linux with mingw-w64 (posix thread model,
# needed by std::thread). Everything is linked statically so the binaries need no
# libgcc, libstdc++ or libwinpthread DLL at run time.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VY_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VY_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VY_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VY_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VY_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
