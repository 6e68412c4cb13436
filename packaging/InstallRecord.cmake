# Runs while installing, first and last, so that an uninstall can take away
# the folders an install made as well as its files: first it notes which of
# the folders installed to, and of those above them, are not there yet;
# last it writes them to install_folders.txt beside CMake's
# install_manifest.txt, the prefix on the first line, the folders after it,
# deepest first. An install to the same prefix again keeps the folders
# noted before. CPack's install, which has a manifest of its own, writes
# none. The COLOURPAGER_* variables come from packaging/CMakeLists.txt.

if(COLOURPAGER_RECORD_STEP STREQUAL "before")
  set(COLOURPAGER_MADE_FOLDERS "")
  foreach(dir IN LISTS COLOURPAGER_INSTALL_DIRS)
    if(NOT IS_ABSOLUTE "${dir}")
      set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
    endif()
    cmake_path(SET dir NORMALIZE "${dir}")
    string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
    while(NOT EXISTS "$ENV{DESTDIR}${dir}")
      list(APPEND COLOURPAGER_MADE_FOLDERS "${dir}")
      cmake_path(GET dir PARENT_PATH dir)
    endwhile()
  endforeach()
  return()
endif()

if(COLOURPAGER_PACKAGE)
  return()
endif()
set(record "${COLOURPAGER_RECORD_FILE}")
set(folders ${COLOURPAGER_MADE_FOLDERS})
if(EXISTS "${record}")
  file(STRINGS "${record}" noted)
  list(POP_FRONT noted noted_prefix)
  if(noted_prefix STREQUAL CMAKE_INSTALL_PREFIX)
    list(APPEND folders ${noted})
  endif()
endif()
list(REMOVE_DUPLICATES folders)
# Deepest first: a folder sorts after the folders above it.
list(SORT folders)
list(REVERSE folders)
list(PREPEND folders "${CMAKE_INSTALL_PREFIX}")
list(JOIN folders "\n" text)
file(WRITE "${record}" "${text}\n")
