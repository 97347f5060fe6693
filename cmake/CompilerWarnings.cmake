# The compiler warnings every target is built with; included by the top-level CMakeLists.txt and
# by tests/support/werror-check, which builds a planted warning through this same path.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# CI's build (scripts/env.sh sets it there) fails on any compiler warning, so none comes in unseen.
option(TY_WERROR "Treat compiler warnings as errors" OFF)
if(TY_WERROR)
  add_compile_options(-Werror)
endif()
