# Copies src/base and src/toolkit into WORK/src (only what changed, so a
# second run rebuilds only that) and configures and builds them alone.
#
#   cmake -DSOURCE_ROOT=src -DWORK=build/toolkit-alone -P tools/toolkit-alone/Check.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_ROOT WORK)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
get_filename_component(here ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
set(copy ${WORK}/src)
foreach(folder base toolkit)
  # A file gone from the source goes from the copy too.
  file(GLOB_RECURSE kept RELATIVE ${copy}/${folder} ${copy}/${folder}/*)
  foreach(file ${kept})
    if(NOT EXISTS ${SOURCE_ROOT}/${folder}/${file})
      file(REMOVE ${copy}/${folder}/${file})
    endif()
  endforeach()
  # By content: a file put back as it was within the same second is seen.
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_ROOT}/${folder} ${SOURCE_ROOT}/${folder}/*)
  foreach(file ${sources})
    get_filename_component(into ${copy}/${folder}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${into})
    file(COPY_FILE ${SOURCE_ROOT}/${folder}/${file} ${copy}/${folder}/${file} ONLY_IF_DIFFERENT)
  endforeach()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${here} -B ${WORK}/build -DCMAKE_BUILD_TYPE=Release -DNM_COPIED_SOURCES=${copy}
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The toolkit alone does not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build -j 4 RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "The toolkit does not build alone (with SDL2 and base/ only)")
endif()
