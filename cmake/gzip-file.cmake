# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DSOURCE=... -DOUTPUT=....gz -P gzip-file.cmake: a reproducible gzip copy.
get_filename_component(plain ${OUTPUT} NAME_WLE)
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(REMOVE ${OUTPUT})
file(MAKE_DIRECTORY ${dir})
file(COPY_FILE ${SOURCE} ${dir}/${plain})
execute_process(COMMAND gzip -9n ${dir}/${plain} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${SOURCE}")
endif()
