# The distribution's hardening for the optimised builds (Release, RelWithDebInfo, MinSizeRel), the
# flags that dpkg-buildflags gives with hardening=+all: a stack protector, fortified C library
# calls, read-only relocations bound at start, position-independent executables. Tests and
# benchmarks build with them too, so that they run the code that ships. A Debug build keeps
# them off: fortifying needs optimisation, and -O0 with _FORTIFY_SOURCE only warns.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(VORRIN_OPTIMISED $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options(
  "$<${VORRIN_OPTIMISED}:-fstack-protector-strong;-Wformat;-Werror=format-security>"
  # Undefined first, so that a level given in CXXFLAGS gives no redefinition warning.
  "$<${VORRIN_OPTIMISED}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options("$<${VORRIN_OPTIMISED}:LINKER:-z,relro;LINKER:-z,now>")
