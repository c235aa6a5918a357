# The home check's own test: in a home of its own, a snapshot, then a file of the game's
# changed and one added, then the comparison, which must fail naming both with their times.
#
#   cmake -DCHECK=<home-check.cmake> -DWORK=<folder> -P home-check-test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/home/.local/share/frostvale/settings.plist" "before")
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_DATA_HOME= XDG_CONFIG_HOME=
                        ${CMAKE_COMMAND} -DMODE=snapshot -DSTATE=${WORK}/state -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the snapshot failed")
endif()
file(WRITE "${WORK}/home/.local/share/frostvale/settings.plist" "after")
file(WRITE "${WORK}/home/.config/frostvale/user.plist" "new")
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_DATA_HOME= XDG_CONFIG_HOME=
                        ${CMAKE_COMMAND} -DMODE=compare -DSTATE=${WORK}/state -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE "${WORK}")
if(status EQUAL 0)
  message(FATAL_ERROR "the comparison passed a changed home")
endif()
set(stamp "[0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+:[0-9]+ UTC")
foreach(expected
    "between the snapshot at ${stamp} and ${stamp}"
    "now: file [^ ]*/.local/share/frostvale/settings.plist [0-9a-f]+ \\(modified ${stamp}\\)"
    "was: file [^ ]*/.local/share/frostvale/settings.plist [0-9a-f]+ \\(modified ${stamp}\\)"
    "now: folder [^ ]*/.config/frostvale \\(modified ${stamp}\\)"
    "now: file [^ ]*/.config/frostvale/user.plist [0-9a-f]+ \\(modified ${stamp}\\)"
    "was: absent [^ ]*/.config/frostvale \\(modified ${stamp}\\)")
  string(REPLACE " " "[ \n]+" pattern "${expected}")  # the message is wrapped at spaces
  if(NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "the comparison does not say \"${expected}\":\n${out}")
  endif()
endforeach()
message(STATUS "The home check names what changed and when")
