# chmlib for the Windows build: Debian ships it for Linux only, so its two C files are built
# here from Debian's source package, which scripts/windows fetches and names as
# -DQUILLON_CHMLIB_SOURCE=<unpacked source folder>.
# Defines CHM_LIBRARY (a target) and CHM_INCLUDE_DIR, as the Linux build finds them.
set(QUILLON_CHMLIB_SOURCE "" CACHE PATH "Unpacked source of Debian's chmlib package")
if(NOT EXISTS "${QUILLON_CHMLIB_SOURCE}/src/chm_lib.c")
  message(FATAL_ERROR "The Windows build needs chmlib's source: -DQUILLON_CHMLIB_SOURCE=<folder> "
    "(scripts/windows fetches it)")
endif()
# chmlib opens the file for itself alone on Windows (share mode 0): nothing else could read the
# help file while Quillon has it open, not a second Quillon, nor the program itself. It is
# shared for reading, as on Linux.
file(READ ${QUILLON_CHMLIB_SOURCE}/src/chm_lib.c chm_lib_text)
string(REGEX REPLACE "(CreateFileA\\(filename,[ \n]*GENERIC_READ,[ \n]*)0," "\\1FILE_SHARE_READ,"
  shared_text "${chm_lib_text}")
if(shared_text STREQUAL chm_lib_text)
  message(FATAL_ERROR "chmlib's source at ${QUILLON_CHMLIB_SOURCE} opens its file in an unknown way")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/chmlib/chm_lib.c.new "${shared_text}")
configure_file(${CMAKE_BINARY_DIR}/chmlib/chm_lib.c.new ${CMAKE_BINARY_DIR}/chmlib/chm_lib.c COPYONLY)
add_library(quillon_chmlib STATIC ${CMAKE_BINARY_DIR}/chmlib/chm_lib.c ${QUILLON_CHMLIB_SOURCE}/src/lzx.c)
target_include_directories(quillon_chmlib PRIVATE ${QUILLON_CHMLIB_SOURCE}/src)
# Single-threaded: the program reads help files on one thread only (chmlib's Windows locks are
# not usable: its release macro enters the critical section again).
target_compile_definitions(quillon_chmlib PRIVATE WIN32)
target_compile_options(quillon_chmlib PRIVATE -w)
set(CHM_LIBRARY quillon_chmlib)
set(CHM_INCLUDE_DIR ${QUILLON_CHMLIB_SOURCE}/src)
