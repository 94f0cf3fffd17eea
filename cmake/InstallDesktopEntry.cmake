# Runs at install time: puts the menu entry and the icon where the installing user's desktop
# finds them ($XDG_DATA_HOME, else ~/.local/share), the entry starting the installed program.
# Expects SOURCE_DIR, PREFIX (the install prefix, absolute) and APP_ID (the program's reverse-DNS id,
# which names the entry).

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

set(entry "${data_home}/applications/${APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${SOURCE_DIR}/resources/desktop/quillon.desktop.in" "${entry}" @ONLY)
# Earlier versions named the entry quillon.desktop. An update of the same folder removes that one,
# so the menu does not list the program twice; an entry of another installed copy stays.
set(old_entry "${data_home}/applications/quillon.desktop")
if(NOT old_entry STREQUAL entry AND EXISTS "${old_entry}")
  file(STRINGS "${old_entry}" old_exec REGEX "^Exec=")
  if(old_exec STREQUAL "Exec=${QUILLON_DESKTOP_EXEC}")
    message(STATUS "Removing the entry of the earlier version: ${old_entry}")
    file(REMOVE "${old_entry}")
  endif()
endif()
set(icon "${data_home}/icons/hicolor/128x128/apps/quillon.png")
message(STATUS "Installing: ${icon}")
configure_file("${SOURCE_DIR}/resources/images/logo.png" "${icon}" COPYONLY)
