# probex.dll for 32-bit Windows.
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# SSE2 doubles, not x87's 80-bit intermediates: the same arithmetic, and so
# the same rounded figures in the reports, as on x86_64 and Linux.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
