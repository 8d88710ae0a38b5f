# Cross-compiling for 64-bit ARM Linux with Debian's cross-compiler, against the arm64 sysroot that
# scripts/arm64-sysroot unpacks (default build/arm64/sysroot; -DORVEX_ARM64_SYSROOT=DIR for
# another). Programs built here run on this machine through qemu's user-mode emulator, which CMake
# puts in front of tests and test discovery, and which the project's own fixtures and build steps
# put in front of every program they start (ORVEX_EMULATOR, cmake/OrvexHelpers.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

get_filename_component(_orvex_source_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(ORVEX_ARM64_SYSROOT "${_orvex_source_root}/build/arm64/sysroot" CACHE PATH "The arm64 sysroot (scripts/arm64-sysroot)")
# The compiler checks (try_compile) read this file again in projects of their own: hand them the
# same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVEX_ARM64_SYSROOT)
if(NOT EXISTS "${ORVEX_ARM64_SYSROOT}/usr/include/stdio.h")
  message(FATAL_ERROR "No arm64 sysroot at ${ORVEX_ARM64_SYSROOT}: run scripts/arm64-sysroot first")
endif()

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${ORVEX_ARM64_SYSROOT}")

find_program(ORVEX_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ORVEX_QEMU_AARCH64};-L;${ORVEX_ARM64_SYSROOT}")

# Libraries, headers and package files come from the sysroot alone; programs from this machine.
# Prefixes given on the command line (an installed SDK that a host is built against) are searched
# as they are.
set(CMAKE_FIND_ROOT_PATH "${ORVEX_ARM64_SYSROOT}" ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files and prefixes the paths they give with the sysroot.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "${ORVEX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${ORVEX_ARM64_SYSROOT}/usr/share/pkgconfig:${ORVEX_ARM64_SYSROOT}/usr/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ORVEX_ARM64_SYSROOT}")
