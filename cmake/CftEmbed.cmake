# cft_embed(<target> <symbol> <file>): a static library holding the file's bytes as read-only data, reachable as
#   extern const unsigned char <symbol>[]; extern const std::size_t <symbol>_size;
set(_cft_embed_script "${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake")
function(cft_embed target symbol file)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DSYMBOL=${symbol} -P ${_cft_embed_script}
    DEPENDS "${file}" "${_cft_embed_script}"
    COMMENT "Embedding ${file}" VERBATIM)
  add_library(${target} STATIC "${out}")
endfunction()
