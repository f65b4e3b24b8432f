# Fails when a file above the programmer seam reaches past it: operations, config, chip
# selection, the update sequence, production, the window, and the command line's session,
# production loop and emulation speak to programmers/Programmer.h only (a programmer is made from
# programmers/ProgrammerList.h), never to one programmer's wire, packets or codes.
# cmake -DSOURCE_DIR=... -P CheckSeam.cmake
file(GLOB_RECURSE above_seam
  ${SOURCE_DIR}/src/operations/*.h ${SOURCE_DIR}/src/operations/*.cpp
  ${SOURCE_DIR}/src/config/*.h ${SOURCE_DIR}/src/config/*.cpp
  ${SOURCE_DIR}/src/chips/*.h ${SOURCE_DIR}/src/chips/*.cpp
  ${SOURCE_DIR}/src/production/*.h ${SOURCE_DIR}/src/production/*.cpp
  ${SOURCE_DIR}/src/cli/Session.h ${SOURCE_DIR}/src/cli/Session.cpp
  ${SOURCE_DIR}/src/cli/Production.h ${SOURCE_DIR}/src/cli/Production.cpp
  ${SOURCE_DIR}/src/cli/Emulation.h ${SOURCE_DIR}/src/cli/Emulation.cpp
  ${SOURCE_DIR}/src/app/*.h ${SOURCE_DIR}/src/app/*.cpp)
if(NOT above_seam)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}/src")
endif()

# One programmer's headers: its folder (the USBasp's is usbasp/), the AVR serial-programming
# instructions the programmers carry (isp/), and the wire of the programmer the link was built for.
set(programmer_include [[#include "(programmers/[a-z0-9_]+/|usbasp/|isp/|link/(DeviceCommands|ProtocolCommands|Packets)\.h)]])
# What only a programmer's own code names: its commands, packets and codes.
set(programmer_name [[(DeviceCommands|CommandPacket|ReplyPacket|MakePacket|Opcode::|Subcode::|kPacketSize|pageKind|eraseCode|kBootPageKind|usbasp::|isp::|SerialInstruction|UsbaspCommands|UsbaspMessages|SckSetting)]])

set(faults "")
foreach(source IN LISTS above_seam)
  file(STRINGS ${source} hits REGEX "${programmer_include}|${programmer_name}")
  if(hits)
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
    string(REPLACE ";" "\n    " hits "${hits}")
    string(APPEND faults "\n  ${relative}:\n    ${hits}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "past the programmer seam:${faults}")
endif()
