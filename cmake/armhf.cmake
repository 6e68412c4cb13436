# Cross build for 32-bit ARM (Debian's armhf, any Raspberry Pi from the 2 on a
# 32-bit system), with Debian's crossbuild-essential-armhf and the libraries'
# armhf packages beside the machine's own (multiarch):
#
#   cmake -S . -B build-armhf --toolchain cmake/armhf.cmake
#
# The tests run under qemu-user; scripts/cross-test does all of it.
set(COLOURPAGER_CROSS_TRIPLE arm-linux-gnueabihf)
set(COLOURPAGER_CROSS_PROCESSOR arm)
set(COLOURPAGER_CROSS_QEMU qemu-arm-static)
set(COLOURPAGER_CROSS_DEB_ARCH armhf)
include("${CMAKE_CURRENT_LIST_DIR}/CrossDebian.cmake")
# GCC notes, for every function that passes a std::initializer_list of 64-bit
# numbers, that GCC 7.1 changed how that is passed on this processor: news
# only to code built with an older compiler, and nothing of ours is.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
