# Runs `frostvale --headless-shot` and checks that it wrote a PNG picture.
#   cmake -DPROGRAM=<frostvale> -DOUT=<file.png> -P headless-shot.cmake
file(REMOVE ${OUT})
execute_process(COMMAND ${PROGRAM} --headless-shot ${OUT} --frames 3 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "frostvale --headless-shot exited with ${status}")
endif()
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "frostvale --headless-shot wrote no ${OUT}")
endif()
file(READ ${OUT} signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${OUT} is not a PNG file (starts with ${signature})")
endif()
