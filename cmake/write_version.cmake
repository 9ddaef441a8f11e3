# cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P write_version.cmake
# Writes OUTPUT defining PROGRAM_VERSION: "VERSION", or "VERSION (git REV)"
# when SOURCE_DIR is a git checkout and git is at hand.
set(text "${VERSION}")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=10 HEAD
                  OUTPUT_VARIABLE revision RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed AND revision)
    string(APPEND text " (git ${revision})")
  endif()
endif()
set(content "// Written at build time by cmake/write_version.cmake.\n#include \"core/program_version.h\"\n\nconst char PROGRAM_VERSION[] = \"${text}\";\n")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
