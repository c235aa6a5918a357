# The user's own folders, before and after a test run: no test may create or change anything
# of the game's there (every run of the game in a test has a temporary home of its own).
#
#   cmake -DMODE=snapshot -DSTATE=<file> -P home-check.cmake   (CTest fixture set-up)
#   cmake -DMODE=compare  -DSTATE=<file> -P home-check.cmake   (CTest fixture clean-up)
#
# What is looked at: the game's folder in each of the user's data and config folders, from the
# environment ctest runs in: $XDG_DATA_HOME/frostvale, ~/.local/share/frostvale,
# $XDG_CONFIG_HOME/frostvale and ~/.config/frostvale. For each: whether it exists, every entry
# below it, and each file's SHA-256. compare fails, listing the differences, when anything was
# created, removed or changed by a byte. Modification times are left out: a file written again
# with the same bytes loses nothing, and on a machine shared by several builds another run's
# program may do just that while this run goes on.
cmake_minimum_required(VERSION 3.25)

set(folders "")
foreach(base IN ITEMS "$ENV{XDG_DATA_HOME}" "$ENV{HOME}/.local/share" "$ENV{XDG_CONFIG_HOME}" "$ENV{HOME}/.config")
  if(base MATCHES "^/" AND NOT base MATCHES "^/\\.")
    list(APPEND folders "${base}/frostvale")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)

set(state "")
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${folder}")
    string(APPEND state "absent ${folder}\n")
    continue()
  endif()
  string(APPEND state "folder ${folder}\n")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}")
      string(APPEND state "folder ${entry}\n")
    else()
      file(SHA256 "${entry}" hash)
      string(APPEND state "file ${entry} ${hash}\n")
    endif()
  endforeach()
endforeach()

if(MODE STREQUAL "snapshot")
  file(WRITE "${STATE}" "${state}")
  message(STATUS "The user's game folders as the tests found them:\n${state}")
elseif(MODE STREQUAL "compare")
  if(NOT EXISTS "${STATE}")
    message(FATAL_ERROR "no snapshot ${STATE}: the set-up test did not run")
  endif()
  file(READ "${STATE}" before)
  if(NOT before STREQUAL state)
    message(FATAL_ERROR "A test run created or changed something in the user's own folders.\n"
                        "Before:\n${before}\nAfter:\n${state}")
  endif()
  message(STATUS "The user's game folders are unchanged")
else()
  message(FATAL_ERROR "MODE must be snapshot or compare")
endif()
