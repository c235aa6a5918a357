# The programs fail loudly where they used to fail silently: each case runs a program in a
# temporary home and checks its exit status and a line of its output.
#   cmake -DGAME=<frostvale> -DSIM=<frostvale-sim> -DRUN=<scripts/run-desktop> -DBUILD=<build>
#         -DWORK=<folder> -P program-errors.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/empty-res ${WORK}/folder-script)
set(ENV{HOME} ${WORK}/home)
set(ENV{XDG_DATA_HOME} ${WORK}/home/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/home/config)
set(ENV{SDL_AUDIODRIVER} dummy)
file(WRITE ${WORK}/shot-first.sim "shot ${WORK}/black.png\n")

set(failures "")
# check(NAME STATUS REGEX COMMAND...): the command exits with STATUS and prints REGEX.
function(check name status regex)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT got STREQUAL status OR NOT "${out}${err}" MATCHES "${regex}")
    set(failures "${failures}\n${name}: exit ${got} (want ${status}), output:\n${out}${err}" PARENT_SCOPE)
  endif()
endfunction()

check("a runtime folder without the game's files" 1 "lacks the game's files \\(no data/user.plist\\)"
      ${GAME} --res ${WORK}/empty-res --headless-shot ${WORK}/none.png)
check("the driver on a runtime folder without the game's files" 1 "lacks the game's files"
      ${SIM} --res ${WORK}/empty-res ${WORK}/shot-first.sim)
check("--frames without a picture" 2 "--frames counts the frames before a picture: it needs --headless-shot"
      ${GAME} --frames 5)
check("a server with a path" 2 "--server wants http://HOST:PORT or https://HOST:PORT"
      ${GAME} --server http://127.0.0.1:8750/api/v1/ --headless-shot ${WORK}/none.png)
check("the driver on a server of another scheme" 2 "--server wants http://HOST:PORT or https://HOST:PORT"
      ${SIM} --server ftp://127.0.0.1:21 ${WORK}/shot-first.sim)
check("a folder given as the script" 1 "can't read the script ${WORK}/folder-script"
      ${SIM} ${WORK}/folder-script)
check("shot before any frame" 1 "line 1: shot .*no frame has run yet" ${SIM} ${WORK}/shot-first.sim)
# SDL's video start reaches system libraries (D-Bus) that keep memory for the life of the
# process: no leak check for this run under AddressSanitizer.
check("a display named but not answering" 0
      "No display could be opened at :987.*no display could be opened at :987; drawing the first screen"
      ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER --unset=WAYLAND_DISPLAY DISPLAY=:987
      ASAN_OPTIONS=detect_leaks=0 ${RUN} ${BUILD})
if(EXISTS ${WORK}/none.png OR EXISTS ${WORK}/black.png)
  set(failures "${failures}\na failed run wrote a picture")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
