# 64-bit ARM Linux, cross-built with Clang and lld against the sysroot that scripts/arm64_sysroot
# makes from Debian 12's arm64 packages. What the build runs (tests, test discovery) goes through
# qemu-aarch64 with the sysroot as its library root.
#   cmake --preset arm64        (QM_ARM64_SYSROOT names another sysroot)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QM_ARM64_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../../build/arm64-sysroot" CACHE PATH
  "Root of the arm64 libraries and headers (scripts/arm64_sysroot makes it)")
get_filename_component(QM_ARM64_SYSROOT "${QM_ARM64_SYSROOT}" REALPATH)
if(NOT EXISTS "${QM_ARM64_SYSROOT}/usr/include/aarch64-linux-gnu")
  message(FATAL_ERROR "No arm64 sysroot at ${QM_ARM64_SYSROOT}: run scripts/arm64_sysroot")
endif()

set(triple aarch64-linux-gnu)
set(CMAKE_SYSROOT "${QM_ARM64_SYSROOT}")
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})

# Libraries, headers and packages come from the sysroot only; programs (javac, the tools that the
# build runs) from the machine.
set(CMAKE_FIND_ROOT_PATH "${QM_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QM_ARM64_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
  "${QM_ARM64_SYSROOT}/usr/lib/${triple}/pkgconfig:${QM_ARM64_SYSROOT}/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

# jni.h of the arm64 JDK. No Java VM is in the sysroot, so the tests that start one are not built.
file(GLOB qm_arm64_jdk "${QM_ARM64_SYSROOT}/usr/lib/jvm/java-17-openjdk-arm64")
if(qm_arm64_jdk)
  set(JNI_INCLUDE_DIR "${qm_arm64_jdk}/include" CACHE PATH "")
endif()

find_program(QM_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QM_QEMU_AARCH64};-L;${QM_ARM64_SYSROOT}")
