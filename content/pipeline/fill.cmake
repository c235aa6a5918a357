# Fills a template: cmake -DIN=T.in -DOUT=FILE -DNAME=value... -P fill.cmake
# Every @NAME@ of the template becomes the value given for it.
configure_file(${IN} ${OUT} @ONLY)
