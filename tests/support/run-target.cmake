# `make run` builds only what a player needs: the game, its content, the desktop program and
# the game's server with its seed runs.
#   cmake -DSOURCE=<source folder> -DBUILD=<build folder> -P run-target.cmake
# Checks the build step `make run` would take (a dry run of make) and that what the target it
# builds needs, as Ninja lists it, holds nothing of the tests, benchmarks or other programs.
execute_process(COMMAND make -s -n -C ${SOURCE} run BUILD=${BUILD}
                OUTPUT_VARIABLE steps RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make -n run failed with ${status}")
endif()
string(REGEX MATCH "cmake --build [^\n]*" build_step "${steps}")
if(NOT build_step MATCHES "--target frostvale frostvale-server server-runs$")
  message(FATAL_ERROR "make run builds more than the game: '${build_step}'")
endif()
execute_process(COMMAND ninja -C ${BUILD} -t commands frostvale
                OUTPUT_VARIABLE commands RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ninja -t commands frostvale failed with ${status}")
endif()
string(REGEX MATCHALL " -o (tests|bench|tools/sim|tools/preview)/[^ ]+" extra "${commands}")
if(extra)
  message(FATAL_ERROR "the desktop program's build needs:${extra}")
endif()
