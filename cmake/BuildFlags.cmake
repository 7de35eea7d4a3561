# The hardening and link flags, each applied only where the toolchain takes
# it, so that the tree builds with GCC and GNU ld or lld on Linux and the
# BSDs, and with Apple's clang and linker, alike.
#
# Sets vorna_static_runtime: the link options that put the C++ run-time into
# the vorna executable (empty where it stays shared), for its own
# target_link_options.
include(CheckCXXSourceCompiles)

# True when a program that uses the C++ run-time links with these options,
# and the toolchain says nothing about them (clang only warns of an option it
# does not use, and Apple's linker of one it ignores).
function(vorna_check_link_options var)
  if(DEFINED ${var})
    return()
  endif()
  set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
#include <string>
int main(int argc, char**) { std::string s(static_cast<unsigned>(argc), 'x'); return s.size() == 7; }
]] ${var}
    FAIL_REGEX "[Uu]nrecogni[sz]ed" FAIL_REGEX "[Uu]nknown" FAIL_REGEX "[Uu]nsupported"
    FAIL_REGEX "not supported" FAIL_REGEX "unused" FAIL_REGEX "ignor")
  list(JOIN ARGN " " options)
  if(${var})
    message(STATUS "The linker takes ${options}")
  else()
    message(STATUS "The linker does not take ${options}: left out")
  endif()
endfunction()

# What Debian's own builds use: buffer-overflow checks in the C library's
# functions (which need optimisation, hence only in the optimised builds) and
# stack protection. A _FORTIFY_SOURCE of the packager's own, in CMAKE_CXX_FLAGS,
# is left alone; ours replaces any the compiler defines by itself, so that it is
# not redefined with a warning.
set(vorna_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options($<${vorna_optimised}:-U_FORTIFY_SOURCE> $<${vorna_optimised}:-D_FORTIFY_SOURCE=2>)
endif()
# Stack protection where a program built with it also links: Emscripten
# compiles it but has no guard to link against.
set(CMAKE_REQUIRED_FLAGS -fstack-protector-strong)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
#include <cstring>
int main(int argc, char** argv) {
  char b[64];
  std::strncpy(b, argv[0], sizeof b - 1);
  b[sizeof b - 1] = 0;
  return b[argc % 64] == 'x';
}
]] VORNA_CXX_STACK_PROTECTOR_STRONG)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)
if(VORNA_CXX_STACK_PROTECTOR_STRONG)
  add_compile_options($<${vorna_optimised}:-fstack-protector-strong>)
endif()

# __FILE__, in the assertions' messages, names a source file from the top of
# the source, so that the program does not carry the folder it was built in
# (makepkg warns of a package that does).
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fmacro-prefix-map=/a/=b/ VORNA_CXX_MACRO_PREFIX_MAP)
if(VORNA_CXX_MACRO_PREFIX_MAP)
  # The headers are included from their staged folders in the build tree
  # (cmake/Layers.cmake), which may lie outside the source.
  add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=
    -fmacro-prefix-map=${PROJECT_BINARY_DIR}/include/=)
endif()

# Relocations resolved at start and then made read-only: ELF linkers only.
vorna_check_link_options(VORNA_LD_RELRO_NOW -Wl,-z,relro -Wl,-z,now)
if(VORNA_LD_RELRO_NOW)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# The C++ run-time linked in: GCC's driver and clang's on ELF systems take
# these; Apple's does not, and some systems ship no static libstdc++. A
# sanitizer's run-time wants the shared one.
set(vorna_static_runtime "")
if(VORNA_STATIC_RUNTIME AND NOT VORNA_SANITIZE)
  vorna_check_link_options(VORNA_LD_STATIC_RUNTIME -static-libstdc++ -static-libgcc)
  if(VORNA_LD_STATIC_RUNTIME)
    set(vorna_static_runtime -static-libstdc++ -static-libgcc)
  else()
    message(STATUS "The C++ run-time stays shared: this toolchain cannot link it in")
  endif()
endif()
