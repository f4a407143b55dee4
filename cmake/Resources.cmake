# Resources compiled into a library, as the IDE's linker binds .res files into a module.
#
# fh_add_resources(<target> <manifest>) reads the manifest (one resource a line:
# "TYPE NAME FILE", FILE relative to the manifest's folder; "#" starts a comment),
# generates a C++ source holding every file's bytes and a table, and adds it to the
# target. The module finds them through rtl::ModuleResources() (platform/Resources.h).
set(FH_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)

function(fh_add_resources target manifest)
  get_filename_component(manifest ${manifest} ABSOLUTE)
  get_filename_component(base ${manifest} DIRECTORY)
  file(STRINGS ${manifest} lines)
  set(deps ${manifest})
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    separate_arguments(parts UNIX_COMMAND "${line}")
    list(GET parts 2 file)
    list(APPEND deps ${base}/${file})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DOUTPUT=${out} -P ${FH_EMBED_SCRIPT}
    DEPENDS ${deps} ${FH_EMBED_SCRIPT}
    COMMENT "Compiling resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
