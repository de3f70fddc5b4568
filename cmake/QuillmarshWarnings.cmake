# Warnings are errors in our own code; third-party headers come in as system headers.
add_library(qm_warnings INTERFACE)
target_compile_options(qm_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wno-unused-parameter
  -Wno-gnu-zero-variadic-macro-arguments
  -Wno-nested-anon-types
  -Wno-gnu-anonymous-struct)
