# Fails when a source includes a header of a folder its own folder may not
# use, so that an arrow running the wrong way does not build (the link order
# alone would not catch a header-only use).
#
#   cmake -DREPO_ROOT=. -DSTAMP=build/layers.stamp -P tools/CheckLayers.cmake
#
# Every folder holding a C++ source under src/ or server/, at any depth, has
# one row below: the folders it may include besides its own. A folder
# without a row fails the check, so a new folder is placed on purpose.
# "screens/*" stands for every folder below screens/. Folders of src/ are
# named without the src/ prefix (they are the include paths the code
# writes); the service's are named from server/.
#
# An include is resolved as the compiler does: next to the including file
# first, then on the include path of its tree (src/ for the app; server/,
# then src/ for the service), and last from the repository's top, so that
# "server/Service.h" written in the app is seen for what it names.
# "store/Store.h" in the service and "store/KeyValueStore.h" in the app are
# two different folders.
cmake_minimum_required(VERSION 3.25)

set(rows
  # folder            may include
  "base:"
  "platform:          base"
  "platform/jni:      platform base"
  "store:             base"
  "model:             store base"
  "net:               model store base"
  "toolkit:           base"
  "toolkit/web:       toolkit base"
  "report:            base"
  "ui:                toolkit model store platform base"
  "screens/charts:    ui toolkit model net report platform base"
  "screens/home:      ui toolkit model net report platform base"
  "screens/notes:     ui toolkit model net report platform base"
  "screens/online:    ui toolkit model net report platform base"
  "screens/settings:  ui toolkit model net report platform base"
  "screens/reminders: screens/settings ui toolkit model net report platform base"
  "screens/tools:     ui toolkit model net report platform base"
  "app:               screens/* ui toolkit model net report store platform base"
  "desktop:           app screens/* ui toolkit model net report store platform base"
  "web:               desktop app screens/* ui toolkit toolkit/web model net report store platform base"
  # The service: the shared wire formats, the model's store-free rules and
  # base; never the toolkit, the screens or the app.
  "server:            server/store net model base"
  "server/store:      base"
)

# Folders whose every reached header, through any chain of includes, must lie
# in their row: the service links none of the app's libraries above the
# model, so a model header that starts pulling in the app's store would reach
# it unseen by a one-step check.
set(sealed server server/store)

if(NOT DEFINED REPO_ROOT)
  message(FATAL_ERROR "CheckLayers: pass -DREPO_ROOT=<the repository>")
endif()
get_filename_component(REPO_ROOT "${REPO_ROOT}" ABSOLUTE)

foreach(row ${rows})
  string(REGEX MATCH "^([^:]+):(.*)$" ignored "${row}")
  set(folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" targets)
  separate_arguments(targets UNIX_COMMAND "${targets}")
  list(APPEND listed "${folder}")
  set(allowed_${folder} "${folder}")
  foreach(target ${targets})
    list(APPEND allowed_${folder} "${target}")
  endforeach()
endforeach()

# The folder a repository path belongs to, named as the rows name it.
function(folder_of path out)
  get_filename_component(dir "${path}" DIRECTORY)
  string(REGEX REPLACE "^src/?" "" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

function(may_use from to out)
  set(ok FALSE)
  foreach(allowed ${allowed_${from}})
    if(to STREQUAL allowed)
      set(ok TRUE)
    elseif(allowed MATCHES "^(.*)/\\*$")
      string(FIND "${to}" "${CMAKE_MATCH_1}/" at)
      if(at EQUAL 0)
        set(ok TRUE)
      endif()
    endif()
  endforeach()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${REPO_ROOT}
  ${REPO_ROOT}/src/*.h ${REPO_ROOT}/src/*.cpp ${REPO_ROOT}/server/*.h ${REPO_ROOT}/server/*.cpp)
list(SORT sources)

set(problems "")
set(unlisted "")
# First the direct arrows of every source, resolved to files.
foreach(source ${sources})
  folder_of(${source} from)
  if(NOT from IN_LIST listed)
    if(NOT from IN_LIST unlisted)
      list(APPEND unlisted "${from}")
      string(APPEND problems "\n  ${source}: folder ${from}/ has no row in tools/CheckLayers.cmake")
    endif()
    continue()
  endif()
  get_filename_component(here "${source}" DIRECTORY)
  if(source MATCHES "^server/")
    set(roots server src .)
  else()
    set(roots src .)
  endif()
  string(MAKE_C_IDENTIFIER "${source}" id)
  set(includes_${id} "")
  file(STRINGS ${REPO_ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" written "${line}")
    set(found "")
    foreach(dir ${here} ${roots})
      if(EXISTS ${REPO_ROOT}/${dir}/${written} AND NOT IS_DIRECTORY ${REPO_ROOT}/${dir}/${written})
        file(REAL_PATH ${REPO_ROOT}/${dir}/${written} resolved)
        file(RELATIVE_PATH found ${REPO_ROOT} ${resolved})
        break()
      endif()
    endforeach()
    if(NOT found OR NOT found MATCHES "^(src|server)/")
      continue()  # a header of a library or of the build, not ours to place
    endif()
    list(APPEND includes_${id} "${found}")
    folder_of(${found} to)
    may_use("${from}" "${to}" ok)
    if(NOT ok)
      string(APPEND problems "\n  ${source}: ${from}/ -> ${to}/ is not an allowed arrow (#include \"${written}\")")
    endif()
  endforeach()
endforeach()

# Then, where every direct arrow holds, the whole reach of the sealed folders.
if(NOT problems)
  foreach(source ${sources})
    folder_of(${source} from)
    if(NOT from IN_LIST sealed)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${source}" id)
    set(seen ${source})
    set(queue ${includes_${id}})
    set(via_${id} "")
    foreach(next ${queue})
      string(MAKE_C_IDENTIFIER "${next}" nid)
      set(via_${nid} "${source}")
    endforeach()
    set(reported "")
    while(queue)
      list(POP_FRONT queue header)
      if(header IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${header})
      string(MAKE_C_IDENTIFIER "${header}" hid)
      folder_of(${header} to)
      may_use("${from}" "${to}" ok)
      if(NOT ok AND NOT to IN_LIST reported)
        list(APPEND reported "${to}")
        set(chain "${header}")
        set(step "${header}")
        while(NOT step STREQUAL source)
          string(MAKE_C_IDENTIFIER "${step}" sid)
          set(step "${via_${sid}}")
          string(PREPEND chain "${step} -> ")
        endwhile()
        string(APPEND problems "\n  ${source}: ${from}/ -> ${to}/ is not an allowed arrow, reached through ${chain}")
      endif()
      foreach(next ${includes_${hid}})
        if(NOT next IN_LIST seen)
          string(MAKE_C_IDENTIFIER "${next}" nid)
          if(NOT DEFINED via_${nid} OR via_${nid} STREQUAL "")
            set(via_${nid} "${header}")
          endif()
          list(APPEND queue ${next})
        endif()
      endforeach()
    endwhile()
    # The next source walks afresh.
    foreach(header ${seen})
      string(MAKE_C_IDENTIFIER "${header}" hid)
      unset(via_${hid})
    endforeach()
  endforeach()
endif()

if(problems)
  message(FATAL_ERROR "A source includes a header its folder may not use:${problems}")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
