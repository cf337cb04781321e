# Fails when a source of one layer includes a header of a layer above it,
# so that an arrow running the wrong way does not build (the link order alone
# would not catch a header-only use).
#
#   cmake -DSOURCE_ROOT=src -DSTAMP=build/layers.stamp -P tools/CheckLayers.cmake
#
# Each layer may include its own headers and those of the layers listed
# after it; the order is the one src/CMakeLists.txt draws.
cmake_minimum_required(VERSION 3.25)
set(allowed_base     base)
set(allowed_platform platform base)
set(allowed_store    store base)
set(allowed_model    model store base)
set(allowed_net      net model store base)
set(allowed_toolkit  toolkit base)
set(allowed_testdriver testdriver toolkit platform base)
set(allowed_report   report base)
set(allowed_ui       ui toolkit model base)
set(allowed_context  context ui toolkit model store platform base)
set(allowed_screens  screens context ui toolkit model net report platform base)
set(allowed_app      app screens context ui toolkit model net report store platform base)
set(allowed_desktop  desktop testdriver app screens context ui toolkit model net report store platform base)
set(allowed_web      web desktop testdriver app screens context ui toolkit model net report store platform base)
set(layers base platform store model net toolkit testdriver report ui context screens app desktop web)

set(problems "")
foreach(layer ${layers})
  file(GLOB_RECURSE sources ${SOURCE_ROOT}/${layer}/*.h ${SOURCE_ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" target "${line}")
      if(target IN_LIST layers AND NOT target IN_LIST allowed_${layer})
        file(RELATIVE_PATH shown ${SOURCE_ROOT} ${source})
        string(APPEND problems "\n  ${shown}: ${layer}/ may not include ${target}/ (${line})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "A lower layer includes a higher one:${problems}")
endif()
file(TOUCH ${STAMP})
