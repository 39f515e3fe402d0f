# Renders the man page with every groff warning turned on: any warning, or a page
# groff cannot read, fails the test. Run as cmake -DGROFF=... -DPAGE=... -P. With
# -DWARNING=TEXT the page must instead give a warning holding TEXT; it is looked for
# here, in groff's own words, since CMake wraps what message() prints at its width
# and a long path would break the text over two lines.
execute_process(COMMAND ${GROFF} -ww -man -z ${PAGE}
  RESULT_VARIABLE status ERROR_VARIABLE warnings OUTPUT_QUIET)
if(DEFINED WARNING)
  string(FIND "${warnings}" "${WARNING}" at)
  if(NOT status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "groff -ww -man -z ${PAGE}: status ${status}, "
                        "no warning \"${WARNING}\" in:\n${warnings}")
  endif()
  message(STATUS "the warning expected is given")
elseif(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -ww -man -z ${PAGE}: status ${status}\n${warnings}")
endif()
