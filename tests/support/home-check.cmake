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
#   Another program that runs the game with the real home while the tests run fails the check
# too. So that a reader can tell it from a test, compare names each entry that appeared,
# went or changed, the modification time of each that is there, and the times the snapshot
# and the comparison were taken (UTC): a file changed outside the test run's window, or at a
# time no test of it ran, was changed by something else.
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

string(TIMESTAMP now "%Y-%m-%d %H:%M:%S UTC" UTC)

# The lines of one state that the other lacks, each with the entry's modification time when it
# is there now.
function(differences from to label out)
  string(REPLACE "\n" ";" from_lines "${from}")
  string(REPLACE "\n" ";" to_lines "${to}")
  set(text "")
  foreach(line IN LISTS from_lines)
    if(line STREQUAL "" OR line IN_LIST to_lines)
      continue()
    endif()
    string(REGEX REPLACE "^(file|folder|absent) ([^ ]+).*$" "\\2" path "${line}")
    set(when "not there now")
    if(EXISTS "${path}")
      file(TIMESTAMP "${path}" when "modified %Y-%m-%d %H:%M:%S UTC" UTC)
    endif()
    string(APPEND text "  ${label} ${line} (${when})\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "snapshot")
  file(WRITE "${STATE}" "taken ${now}\n${state}")
  message(STATUS "The user's game folders as the tests found them at ${now}:\n${state}")
elseif(MODE STREQUAL "compare")
  if(NOT EXISTS "${STATE}")
    message(FATAL_ERROR "no snapshot ${STATE}: the set-up test did not run")
  endif()
  file(READ "${STATE}" saved)
  string(REGEX MATCH "^taken ([^\n]*)\n" taken_line "${saved}")
  set(taken "${CMAKE_MATCH_1}")
  string(LENGTH "${taken_line}" skip)
  string(SUBSTRING "${saved}" ${skip} -1 before)
  if(NOT before STREQUAL state)
    differences("${state}" "${before}" "now:" appeared)
    differences("${before}" "${state}" "was:" went)
    message(FATAL_ERROR "Something created, removed or changed an entry of the user's own game folders "
                        "between the snapshot at ${taken} and ${now}: a test, or another program that runs "
                        "the game with the real home (then the times below lie outside the tests' own).\n"
                        "${appeared}${went}")
  endif()
  message(STATUS "The user's game folders are unchanged")
else()
  message(FATAL_ERROR "MODE must be snapshot or compare")
endif()
