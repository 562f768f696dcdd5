# SPDX-License-Identifier: GPL-3.0-or-later
# Turns one Markdown manual (docs/NAME.1.md) into a gzipped man page.
# cmake -DSOURCE=... -DOUTPUT=....1.gz -DTITLE=NAME -DDATE=... -DVERSION=... -DMD2MAN=... -P make-manpage.cmake
# The Markdown has no title block, so that it reads well as a plain document;
# the man page's title line is added here.
get_filename_component(plain ${OUTPUT} NAME_WLE)
get_filename_component(dir ${OUTPUT} DIRECTORY)
set(work ${dir}/${plain}.md)
file(READ ${SOURCE} body)
string(TOUPPER ${TITLE} upper)
file(WRITE ${work} "% ${upper} 1 \"${DATE}\" \"Reelvane ${VERSION}\" \"User Commands\"\n\n${body}")
execute_process(COMMAND ${MD2MAN} -in ${work} -out ${dir}/${plain}.raw RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "go-md2man failed on ${SOURCE}")
endif()
# go-md2man's roff, tidied for mandoc -Tlint and 80 columns (man-tidy.awk).
execute_process(COMMAND awk -f ${CMAKE_CURRENT_LIST_DIR}/man-tidy.awk ${dir}/${plain}.raw
                OUTPUT_FILE ${dir}/${plain} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "man-tidy.awk failed on ${SOURCE}")
endif()
file(REMOVE ${work} ${dir}/${plain}.raw ${OUTPUT})
# -n: no name or time stamp in the header, so the same source gives the same file.
execute_process(COMMAND gzip -9n ${dir}/${plain} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${dir}/${plain}")
endif()
