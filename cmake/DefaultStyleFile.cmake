# Writes the look of a first start, "Emerald Light Slate", to STYLE_FILE (no line end), so the
# program finds its style file beside itself. A style file already there is the user's choice
# and stays.
if(NOT STYLE_FILE)
  message(FATAL_ERROR "STYLE_FILE not set")
endif()
if(NOT EXISTS "${STYLE_FILE}")
  message(STATUS "Style file of a first start: ${STYLE_FILE}")
  file(WRITE "${STYLE_FILE}" "Emerald Light Slate")
endif()
