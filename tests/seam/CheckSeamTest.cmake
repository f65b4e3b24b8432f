# The seam check's own test, on copies of the sources in WORK_DIR (never the checkout): the
# copy as it is passes; a fourth programmer named outside its folder, by its header or by its
# kind, fails it; the same names inside its own folder pass.
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCHECK=CheckSeam.cmake -P CheckSeamTest.cmake
foreach(variable SOURCE_DIR WORK_DIR CHECK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

# A fresh copy of the sources with FILE=TEXT pairs written into it (a CMake list cannot hold a
# semicolon: TEXT writes it as @@).
function(check_copy name expect)
  set(copy ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${copy})
  file(COPY ${SOURCE_DIR}/src DESTINATION ${copy})
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} path)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${pair}" ${from} -1 text)
    string(REPLACE "@@" ";" text "${text}")
    file(WRITE ${copy}/${path} "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${copy} -P ${CHECK}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "passes" AND NOT status EQUAL 0)
    message(SEND_ERROR "${name}: the check failed where it should pass:\n${err}")
  elseif(expect STREQUAL "fails" AND status EQUAL 0)
    message(SEND_ERROR "${name}: the check passed over a programmer named outside its folder")
  endif()
  file(REMOVE_RECURSE ${copy})
endfunction()

set(folder "src/programmers/usbtiny/UsbtinyCodes.h=#pragma once\nnamespace liron { struct UsbtinyCodes { int request@@ }@@ }")

check_copy(as_it_is passes)
# Its header included by the command line, whether its folder is there or not.
check_copy(header_without_folder fails "src/cli/Planted.cpp=#include \"programmers/usbtiny/UsbtinyCodes.h\"")
check_copy(header fails "${folder}" "src/cli/Planted.cpp=#include \"programmers/usbtiny/UsbtinyCodes.h\"")
# Its kind in any case, in a comment as in code; its class.
check_copy(kind fails "${folder}" "src/cli/Planted.cpp=// a Usbtiny takes no target clock")
check_copy(kind_in_the_link fails "${folder}" "src/link/Planted.h=inline constexpr const char* kName = \"usbtiny\"@@")
check_copy(class fails "${folder}" "src/operations/Planted.cpp=int Request(const liron::UsbtinyCodes& codes) { return codes.request@@ }")
# An existing programmer's class above the seam.
check_copy(existing_class fails "src/app/Planted.cpp=class LironProgrammer@@")
# Inside its own folder and in the list, a programmer names itself.
check_copy(own_folder passes "${folder}"
  "src/programmers/usbtiny/UsbtinyProgrammer.cpp=#include \"programmers/usbtiny/UsbtinyCodes.h\" // the Usbtiny"
  "src/programmers/ProgrammerList.cpp=#include \"programmers/usbtiny/UsbtinyCodes.h\"")
