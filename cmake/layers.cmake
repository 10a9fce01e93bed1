# halvetor_check_layer(<target> <layer>): <target> builds only after the
# layer's includes were checked (cmake/check_layer.cmake), and again
# whenever a file of the layer changes.
function(halvetor_check_layer target layer)
  file(GLOB_RECURSE layer_files CONFIGURE_DEPENDS
    "${HALVETOR_ROOT}/${layer}/*.h" "${HALVETOR_ROOT}/${layer}/*.cpp")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${layer}_includes_checked")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -DLAYER=${layer} "-DROOT=${HALVETOR_ROOT}" "-DSTAMP=${stamp}"
            -P "${HALVETOR_ROOT}/cmake/check_layer.cmake"
    DEPENDS ${layer_files} "${HALVETOR_ROOT}/cmake/check_layer.cmake"
    COMMENT "Checking that ${layer}/ includes only what lies below it"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_layer_check)
endfunction()
