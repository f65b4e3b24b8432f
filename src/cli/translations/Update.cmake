# Brings the texts of the sources into the .ts files of TS_DIR: cmake -DLUPDATE=... -DSOURCE_DIR=...
# -DTS_DIR=... -P Update.cmake. The core's lines (context Liron) are Russian, the command
# line's (context LironCli, its production subsystem included, and the texts of the list of
# programmers that name them, programmers/ProgrammerList.*) English; texts that left the sources
# leave the files.
foreach(variable LUPDATE SOURCE_DIR TS_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
set(core)
foreach(folder link emulator chips image operations config)
  if(EXISTS ${SOURCE_DIR}/src/${folder})
    list(APPEND core ${SOURCE_DIR}/src/${folder})
  endif()
endforeach()
# Every programmer's folder and the seam; the list's own texts are the command line's.
file(GLOB_RECURSE programmer_sources ${SOURCE_DIR}/src/programmers/*.h ${SOURCE_DIR}/src/programmers/*.cpp)
set(list_sources ${SOURCE_DIR}/src/programmers/ProgrammerList.h ${SOURCE_DIR}/src/programmers/ProgrammerList.cpp)
list(REMOVE_ITEM programmer_sources ${list_sources})
list(APPEND core ${programmer_sources})
execute_process(COMMAND ${LUPDATE} -silent -locations none -no-obsolete -source-language ru -target-language en
  -I ${SOURCE_DIR}/src ${core} -ts ${TS_DIR}/liron_en.ts RESULT_VARIABLE core_status)
execute_process(COMMAND ${LUPDATE} -silent -locations none -no-obsolete -source-language en -target-language ru
  -I ${SOURCE_DIR}/src ${SOURCE_DIR}/src/cli ${SOURCE_DIR}/src/production ${list_sources} -ts ${TS_DIR}/liron-cli_ru.ts
  RESULT_VARIABLE cli_status)
# English counts: the command line's texts with a number (%n) in their English singular and plural.
execute_process(COMMAND ${LUPDATE} -silent -locations none -no-obsolete -pluralonly -source-language en -target-language en
  -I ${SOURCE_DIR}/src ${SOURCE_DIR}/src/cli ${SOURCE_DIR}/src/production ${list_sources} -ts ${TS_DIR}/liron-cli_en.ts
  RESULT_VARIABLE counts_status)
if(NOT core_status EQUAL 0 OR NOT cli_status EQUAL 0 OR NOT counts_status EQUAL 0)
  message(FATAL_ERROR "lupdate failed")
endif()
