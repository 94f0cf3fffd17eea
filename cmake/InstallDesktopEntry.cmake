# Runs at install time: puts the menu entry and the icon where the installing user's desktop
# finds them ($XDG_DATA_HOME, else ~/.local/share), the entry starting the installed program.
# Expects SOURCE_DIR and PREFIX (the install prefix, absolute).

if(DEFINED ENV{XDG_DATA_HOME} AND IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
  set(data_home "$ENV{XDG_DATA_HOME}")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(data_home "$ENV{HOME}/.local/share")
else()
  message(WARNING "Neither XDG_DATA_HOME nor HOME is set: no menu entry installed")
  return()
endif()
set(data_home "$ENV{DESTDIR}${data_home}")
get_filename_component(PREFIX "${PREFIX}" ABSOLUTE)

# The program's path as one quoted argument of Exec: first the argument quoting, then the
# escaping every value of a desktop entry gets.
set(exec "${PREFIX}/quillon")
foreach(special "\\" "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" exec "${exec}")
endforeach()
string(REPLACE "\\" "\\\\" exec "${exec}")
set(QUILLON_DESKTOP_EXEC "\"${exec}\"")

set(entry "${data_home}/applications/quillon.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${SOURCE_DIR}/resources/desktop/quillon.desktop.in" "${entry}" @ONLY)
set(icon "${data_home}/icons/hicolor/128x128/apps/quillon.png")
message(STATUS "Installing: ${icon}")
configure_file("${SOURCE_DIR}/resources/images/logo.png" "${icon}" COPYONLY)
