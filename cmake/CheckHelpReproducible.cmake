# Builds the help file once more (the variables of BuildHelp.cmake) and compares it with EXPECTED,
# the one the build made earlier from the same sources.
cmake_minimum_required(VERSION 3.25...4.3)
include(${CMAKE_CURRENT_LIST_DIR}/BuildHelp.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE different)
file(REMOVE ${OUTPUT})
if(different)
  message(FATAL_ERROR "The help file differs from ${EXPECTED} although its sources are the same.")
endif()
