# Cross build for 64-bit ARM (Debian's arm64, a Raspberry Pi 3 or later on a
# 64-bit system), with Debian's crossbuild-essential-arm64 and the libraries'
# arm64 packages beside the machine's own (multiarch):
#
#   cmake -S . -B build-arm64 --toolchain cmake/arm64.cmake
#
# The tests run under qemu-user; scripts/cross-test does all of it.
set(COLOURPAGER_CROSS_TRIPLE aarch64-linux-gnu)
set(COLOURPAGER_CROSS_PROCESSOR aarch64)
set(COLOURPAGER_CROSS_QEMU qemu-aarch64-static)
set(COLOURPAGER_CROSS_DEB_ARCH arm64)
include("${CMAKE_CURRENT_LIST_DIR}/CrossDebian.cmake")
