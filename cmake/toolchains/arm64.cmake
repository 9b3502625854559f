# 64-bit ARM (Debian arm64) with Debian's cross compiler and multiarch
# libraries (crossbuild-essential-arm64, the -dev packages as :arm64). The
# tests run under qemu-user; programs that they start need a binfmt entry
# for it (scripts/test-arch makes one of its own).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of arm64")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
