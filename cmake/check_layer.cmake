# Run at build time: fails when a file of a layer includes what the layer may
# not reach. Usage:
#   cmake -DLAYER=core|system|ui -DROOT=<source dir> -DSTAMP=<file> -P check_layer.cmake
# core: only the C++ standard library (headers without an extension) and core/
#       itself; no Windows header, so it builds and is tested natively.
# system: core/ and system/; never the window.
# ui: core/, system/ and ui/; never the entry point.
if(LAYER STREQUAL "core")
  set(allowed_quoted "^core/")
elseif(LAYER STREQUAL "system")
  set(allowed_quoted "^(core|system)/")
elseif(LAYER STREQUAL "ui")
  set(allowed_quoted "^(core|system|ui)/|^halvetor_config\\.h$")
else()
  message(FATAL_ERROR "check_layer.cmake: unknown layer '${LAYER}'")
endif()

file(GLOB_RECURSE files "${ROOT}/${LAYER}/*.h" "${ROOT}/${LAYER}/*.cpp")
set(faults "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  file(RELATIVE_PATH name "${ROOT}" "${file}")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
      set(header "${CMAKE_MATCH_1}")
      if(LAYER STREQUAL "core" AND header MATCHES "[./]")
        string(APPEND faults "  ${name}: <${header}> is no C++ standard header (a Windows header?)\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header MATCHES "${allowed_quoted}")
        string(APPEND faults "  ${name}: \"${header}\" is outside what ${LAYER}/ may include\n")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes must go down only (ui -> system -> core):\n${faults}")
endif()
file(WRITE "${STAMP}" "checked\n")
