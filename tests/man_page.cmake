# Renders the man page with every groff warning turned on: any warning, or a page
# groff cannot read, fails the test. Run as cmake -DGROFF=... -DPAGE=... -P.
execute_process(COMMAND ${GROFF} -ww -man -z ${PAGE}
  RESULT_VARIABLE status ERROR_VARIABLE warnings OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -ww -man -z ${PAGE}: status ${status}\n${warnings}")
endif()
