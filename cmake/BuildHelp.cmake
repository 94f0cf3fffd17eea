# Builds Quillon-Hilfe.chm from the help sources; run with cmake -P.
#   CHMCMD   the help compiler (chmcmd)
#   SOURCES  the folder of the help sources (the .hhp project and its topics)
#   PICTURES pictures the topics show, copied into the archive's "bilder" folder
#   SEAL     chm_seal: zeroes the time stamps and checks the context numbers
#   CONTEXTS the context numbers that must lead to a topic (a list)
#   OUTPUT   where the finished help file goes
#
# chmcmd stores the absolute path of each mapped topic in the file, so it always compiles in the
# same folder: the same sources then give the same bytes, whichever checkout builds them. The
# lock keeps builds of several checkouts from sharing that folder at the same time.
cmake_minimum_required(VERSION 3.25...4.3)

foreach(required CHMCMD SOURCES SEAL CONTEXTS OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "BuildHelp.cmake: ${required} is not set")
  endif()
endforeach()

set(stage /tmp/quillon-help)
file(LOCK /tmp/quillon-help.lock GUARD PROCESS TIMEOUT 600)
file(REMOVE_RECURSE ${stage})
file(COPY ${SOURCES}/ DESTINATION ${stage})
if(PICTURES)
  file(COPY ${PICTURES} DESTINATION ${stage}/bilder)
endif()
file(GLOB project RELATIVE ${stage} ${stage}/*.hhp)

# chmcmd reads the context map only when it runs in the project's own folder.
execute_process(COMMAND ${CHMCMD} --no-html-scan ${project}
  WORKING_DIRECTORY ${stage}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "corrupt|not found|rror")
  message(FATAL_ERROR "chmcmd failed:\n${output}")
endif()
file(GLOB built ${stage}/*.chm)
list(LENGTH built count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "chmcmd wrote no help file:\n${output}")
endif()

execute_process(COMMAND ${SEAL} ${built} ${CONTEXTS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The help file does not hold what the program asks for (see above).")
endif()

file(COPY_FILE ${built} ${OUTPUT})
file(REMOVE_RECURSE ${stage})
