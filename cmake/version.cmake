# zolvo_version: a library holding PROGRAM_VERSION (core/program_version.h),
# the project's version and, in a git checkout, the revision built. The file is
# remade at each build and rewritten only when the text changes, so a new
# commit relinks the two programs and nothing else.
set(ZOLVO_VERSION_SOURCE ${CMAKE_BINARY_DIR}/generated/program_version.cpp)
add_custom_target(zolvo_version_source
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${ZOLVO_VERSION_SOURCE}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/write_version.cmake
  BYPRODUCTS ${ZOLVO_VERSION_SOURCE}
  COMMENT "Checking the version text"
  VERBATIM)
add_library(zolvo_version STATIC ${ZOLVO_VERSION_SOURCE})
add_dependencies(zolvo_version zolvo_version_source)
target_include_directories(zolvo_version PUBLIC ${PROJECT_SOURCE_DIR})
