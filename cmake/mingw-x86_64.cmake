# Cross-compiling toolchain: 64-bit. Debian's wine wrapper picks the 32-bit
# loader whenever it is installed, even where the kernel can't run it: 64-bit
# programs go to the 64-bit loader itself.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(WINE_LOADER wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
