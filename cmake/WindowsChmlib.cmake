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
# And it takes the file name in the ANSI code page, which cannot name every folder (a user name
# in Polish letters on a German Windows): the program hands it UTF-8, opened with the wide call.
file(READ ${QUILLON_CHMLIB_SOURCE}/src/chm_lib.c chm_lib_text)
string(REGEX REPLACE "CreateFileA(\\(filename,[ \n]*GENERIC_READ,[ \n]*)0," "quillon_open_utf8\\1FILE_SHARE_READ,"
  shared_text "${chm_lib_text}")
set(open_utf8 [=[
/* A file named in UTF-8, opened with the wide call: every name Windows allows. */
static HANDLE quillon_open_utf8(const char *name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD creation, DWORD flags, HANDLE model)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, NULL, 0);
    wchar_t *wide = units > 0 ? (wchar_t *)malloc(sizeof(wchar_t) * (size_t)units) : NULL;
    if (wide && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, units) == units)
        file = CreateFileW(wide, access, share, security, creation, flags, model);
    free(wide);
    return file;
}

/* open an ITS archive */]=])
string(REPLACE "/* open an ITS archive */" "${open_utf8}" shared_text "${shared_text}")
if(shared_text STREQUAL chm_lib_text OR NOT shared_text MATCHES "quillon_open_utf8\\(filename"
   OR NOT shared_text MATCHES "static HANDLE quillon_open_utf8")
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
