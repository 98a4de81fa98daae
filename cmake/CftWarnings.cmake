# Warnings for the project's own targets; third-party code is compiled without them.
function(cft_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  if(CFT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
option(CFT_WERROR "Treat warnings in our own code as errors" OFF)
