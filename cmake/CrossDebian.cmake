# What the two ARM toolchain files share: Debian's cross compilers for the
# triple they name, the libraries found in that triple's multiarch folders
# only (never the machine's own), and the programs the build makes run under
# qemu-user with that triple's loader and libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${COLOURPAGER_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${COLOURPAGER_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${COLOURPAGER_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${COLOURPAGER_CROSS_TRIPLE})

# Headers and libraries come from /usr, in the triple's multiarch folders
# (CMake looks in lib/<triple> by CMAKE_LIBRARY_ARCHITECTURE); the build's
# tools are the machine's own.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config reads the triple's .pc files and the architecture-free ones,
# never the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${COLOURPAGER_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# ctest, test discovery and the end-to-end tests' program run through this.
# The triple's loader and libraries are the multiarch packages' own, in the
# folders the loader looks in, so qemu needs no -L: with it, qemu would look
# for every absolute path under that folder first, and a walk from "/" (as
# runner/paths makes) would start there.
set(CMAKE_CROSSCOMPILING_EMULATOR ${COLOURPAGER_CROSS_QEMU})

# The package's architecture, and the one its libraries are looked up for.
set(COLOURPAGER_DEB_ARCHITECTURE ${COLOURPAGER_CROSS_DEB_ARCH})
