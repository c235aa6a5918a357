# Runs `frostvale --headless-shot` in a temporary home of its own and checks that it wrote the
# picture the headless driver draws of the same frames, byte for byte, and kept its profile in
# that home (never in the user's own folders).
#   cmake -DPROGRAM=<frostvale> -DSIM=<frostvale-sim> -DWORK=<folder> -P headless-shot.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{HOME} ${WORK}/home)
set(ENV{XDG_DATA_HOME} ${WORK}/home/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/home/config)
set(ENV{SDL_AUDIODRIVER} dummy)

execute_process(COMMAND ${PROGRAM} --headless-shot ${WORK}/shot.png --frames 3 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "frostvale --headless-shot exited with ${status}")
endif()
if(NOT EXISTS ${WORK}/home/data/frostvale/user.plist)
  message(FATAL_ERROR "the game kept no profile in its temporary home ${WORK}/home/data/frostvale")
endif()

file(WRITE ${WORK}/same.sim "frames 3\nshot ${WORK}/driver.png\n")
execute_process(COMMAND ${SIM} --draw-every-frame ${WORK}/same.sim RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "frostvale-sim exited with ${status}")
endif()
file(SHA256 ${WORK}/shot.png shot)
file(SHA256 ${WORK}/driver.png driver)
if(NOT shot STREQUAL driver)
  message(FATAL_ERROR "the headless picture ${WORK}/shot.png is not the driver's ${WORK}/driver.png")
endif()
