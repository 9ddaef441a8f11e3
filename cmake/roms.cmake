# Cartridges of our own are written in assembly and assembled at build time
# with the sdcc tools. The first line of a source names the makebin header
# options, e.g. "; makebin: -yn TIMER -yt 0x00 -ya 0".
find_program(SDASGB sdasgb REQUIRED)
find_program(SDLDGB sdldgb REQUIRED)
find_program(MAKEBIN makebin REQUIRED)

# zolvo_add_rom(<target> <source.s> <output.gb> [header options...])
function(zolvo_add_rom TARGET SOURCE OUTPUT)
  get_filename_component(name ${SOURCE} NAME_WE)
  get_filename_component(srcdir ${SOURCE} DIRECTORY)
  get_filename_component(outdir ${OUTPUT} DIRECTORY)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/asm/${name})
  file(GLOB includes ${srcdir}/*.inc)
  add_custom_command(
    OUTPUT ${OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work} ${outdir}
    COMMAND ${SDASGB} -I${srcdir} -o ${work}/${name}.rel ${SOURCE}
    COMMAND ${SDLDGB} -i ${work}/${name}.ihx ${work}/${name}.rel
    COMMAND ${MAKEBIN} -Z -yN ${ARGN} ${work}/${name}.ihx ${OUTPUT}
    DEPENDS ${SOURCE} ${includes}
    COMMENT "Assembling ${name}"
    VERBATIM)
  add_custom_target(${TARGET} ALL DEPENDS ${OUTPUT})
endfunction()

# Assembles every *.s of a folder into <outdir>/<name>.gb, taking the header
# options from each source's first line. Adds the targets to <targets_var>.
function(zolvo_add_rom_folder FOLDER OUTDIR TARGETS_VAR)
  file(GLOB sources CONFIGURE_DEPENDS ${FOLDER}/*.s)
  set(targets)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    file(STRINGS ${src} first LIMIT_COUNT 1)
    # file(STRINGS) hands the line's leading ";" back escaped, as "\;".
    string(REGEX REPLACE "^\\\\?;[ \t]*makebin:[ \t]*" "" options "${first}")
    separate_arguments(options UNIX_COMMAND "${options}")
    zolvo_add_rom(rom_${name} ${src} ${OUTDIR}/${name}.gb ${options})
    list(APPEND targets rom_${name})
  endforeach()
  set(${TARGETS_VAR} ${targets} PARENT_SCOPE)
endfunction()
