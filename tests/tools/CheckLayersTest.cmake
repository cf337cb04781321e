# Runs tools/CheckLayers.cmake over a copy of today's src/ and server/: as it
# stands (MODE=sound, the check must pass) or with one include planted at a
# time (MODE=planted, the check must fail and name the file and the arrow).
#
#   cmake -DREPO_ROOT=<repo> -DWORK=<scratch dir> -DMODE=planted -P CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)

# file it is planted in | line planted | what the failure must say
set(cases
  "src/model/DayFormat.h|#include \"ui/AppContext.h\"|src/model/DayFormat.h: model/ -> ui/ is not an allowed arrow"
  "server/Service.cpp|#include \"toolkit/Node.h\"|server/Service.cpp: server/ -> toolkit/ is not an allowed arrow"
  "server/Metrics.h|#include \"screens/home/MainScreen.h\"|server/Metrics.h: server/ -> screens/home/ is not an allowed arrow"
  "server/store/Queries.cpp|#include \"HttpServer.h\"|server/store/Queries.cpp: server/store/ -> server/ is not an allowed arrow"
  "server/store/Schema.cpp|#include \"net/Protocol.h\"|server/store/Schema.cpp: server/store/ -> net/ is not an allowed arrow"
  "src/screens/reminders/ReminderLayer.cpp|  #  include \"screens/online/ChatLayer.h\"|screens/reminders/ -> screens/online/ is not an allowed arrow"
  "src/net/Protocol.h|#include \"server/Service.h\"|src/net/Protocol.h: net/ -> server/ is not an allowed arrow"
  "src/toolkit/Node.h|#include \"ui/AppContext.h\"|src/toolkit/Node.h: toolkit/ -> ui/ is not an allowed arrow"
  "src/model/DayFormat.h|#include \"store/KeyValueStore.h\"|server/Service.h: server/ -> store/ is not an allowed arrow, reached through server/Service.h -> src/model/DayFormat.h -> src/store/KeyValueStore.h"
  "src/extras/Thing.h|#include \"base/Result.h\"|src/extras/Thing.h: folder extras/ has no row"
)

set(tree ${WORK}/tree)
file(REMOVE_RECURSE ${tree})
file(MAKE_DIRECTORY ${tree})
file(COPY ${REPO_ROOT}/src ${REPO_ROOT}/server DESTINATION ${tree})

function(run_check out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DREPO_ROOT=${tree} -P ${REPO_ROOT}/tools/CheckLayers.cmake
    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

function(expect_pass what)
  run_check(rc text)
  if(NOT rc EQUAL 0)
    set(failures "${failures}\n  ${what} fails the check:\n${text}" PARENT_SCOPE)
  endif()
endfunction()

set(failures "")
if(MODE STREQUAL "sound")
  expect_pass("today's tree")
else()
  foreach(entry ${cases})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 file)
    list(GET fields 1 planted)
    list(GET fields 2 expected)
    set(original "")
    if(EXISTS ${tree}/${file})
      file(READ ${tree}/${file} original)
    endif()
    file(WRITE ${tree}/${file} "${original}\n${planted}\n")
    run_check(rc text)
    if(rc EQUAL 0)
      string(APPEND failures "\n  ${planted} in ${file} passed the check")
    else()
      string(FIND "${text}" "${expected}" at)
      if(at EQUAL -1)
        string(APPEND failures "\n  ${planted} in ${file}: expected \"${expected}\", got:\n${text}")
      endif()
    endif()
    if(EXISTS ${REPO_ROOT}/${file})
      file(WRITE ${tree}/${file} "${original}")
    else()
      file(REMOVE ${tree}/${file})
    endif()
  endforeach()
  # Each case was undone: what is left must pass again.
  expect_pass("the tree with every planted include undone")
endif()
file(REMOVE_RECURSE ${tree})

if(failures)
  message(FATAL_ERROR "CheckLayers:${failures}")
endif()
