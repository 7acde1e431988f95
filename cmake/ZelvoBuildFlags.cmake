# The warning set and the Qt strictness definitions of our own targets. Qt,
# QCoro and QtKeychain come in through imported targets, whose include folders
# CMake already treats as SYSTEM, so their headers never trip these warnings.
#
# Libraries also refuse implicit conversions from 8-bit text (every text is
# UTF-8 or Latin-1 on purpose). Test executables keep the implicit conversion:
# their JSON fixtures are written as plain literals.
function(zelvo_set_build_flags target)
  cmake_parse_arguments(ARG "LIBRARY" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor -pedantic)
  if(ZELVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
  if(ARG_LIBRARY)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
  endif()
endfunction()
