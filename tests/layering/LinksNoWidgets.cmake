# Fails if the link command of TARGET names Qt Widgets or the window library, as the generator
# wrote it: CMakeFiles/TARGET.dir/link.txt under the target's folder (Makefiles), or the target's
# link step in build.ninja (Ninja).
#   cmake -DTARGET=... -DTARGET_DIR=... -DBUILD_DIR=... -DGENERATOR=... -DCONFIG=...
#         -P LinksNoWidgets.cmake
if(GENERATOR MATCHES "Makefiles")
  set(file ${TARGET_DIR}/CMakeFiles/${TARGET}.dir/link.txt)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "No link command of ${TARGET}: ${file} is missing")
  endif()
  file(READ ${file} command)
elseif(GENERATOR STREQUAL "Ninja")
  set(file ${BUILD_DIR}/build.ninja)
  file(READ ${file} ninja)
  # The link step is a build statement of the rule ..._LINKER__TARGET_CONFIG, its variables
  # (LINK_LIBRARIES, LINK_FLAGS, ...) indented below it up to a blank line.
  string(FIND "${ninja}" "_LINKER__${TARGET}_${CONFIG} " start)
  if(start EQUAL -1)
    message(FATAL_ERROR "No link step of ${TARGET} (${CONFIG}) in ${file}")
  endif()
  string(SUBSTRING "${ninja}" ${start} -1 command)
  string(FIND "${command}" "\n\n" end)
  string(SUBSTRING "${command}" 0 ${end} command)
else()
  message(FATAL_ERROR "Cannot read a link command written by the generator ${GENERATOR}")
endif()

string(REGEX REPLACE "[ \t\r\n\"']+" ";" words "${command}")
set(found)
foreach(word IN LISTS words)
  if(word MATCHES "(^|/)libQt6Widgets[.]|^-lQt6Widgets$|Qt6::Widgets|(^|/)(lib)?vorrin3d_ui([.]|$)")
    list(APPEND found ${word})
  endif()
endforeach()
list(REMOVE_DUPLICATES found)
if(found)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "${TARGET} links what the window program is built on:\n  ${found}\n"
                      "(${file})")
endif()
message(STATUS "${TARGET} links no Qt Widgets and no vorrin3d_ui (${file})")
