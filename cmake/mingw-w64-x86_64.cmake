# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TW_MINGW_TRIPLE}-windres)

# Headers and libraries come from the cross sysroot only, tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime is linked in, winpthread included, so the programs
# run on Windows or under Wine without shipping its DLLs. -static makes the
# driver's own -lpthread the static archive, so only the members in use come
# in; forcing in the whole archive would bring its version resource too,
# which then stands beside (or instead of) the program's own.
set(TW_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${TW_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${TW_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${TW_MINGW_STATIC_RUNTIME}")

# A Windows SDK made by scripts/win-sdk.sh (static Qt, curl, zlib, zstd and
# nlohmann/json): its folders join the cross sysroot.
if(TW_WIN_SDK)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TW_WIN_SDK}/qt ${TW_WIN_SDK}/deps)
endif()
