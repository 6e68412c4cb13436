# `cmake --build BUILD --target uninstall`: takes away what the last
# `cmake --install` from BUILD put in place, the files that its
# install_manifest.txt lists, then the folders that install made
# (install_folders.txt, written by InstallRecord.cmake) once they are empty;
# a folder that holds anything else stays. Then both lists go, since what
# they name is gone.
#
#   cmake -DCOLOURPAGER_BINARY_DIR=BUILD -P Uninstall.cmake

set(manifest "${COLOURPAGER_BINARY_DIR}/install_manifest.txt")
set(record "${COLOURPAGER_BINARY_DIR}/install_folders.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "Nothing to uninstall: ${manifest} is not there (`cmake --install` writes it).")
endif()

file(STRINGS "${manifest}" files)
foreach(file IN LISTS files)
  if(EXISTS "$ENV{DESTDIR}${file}" OR IS_SYMLINK "$ENV{DESTDIR}${file}")
    message(STATUS "Removing: $ENV{DESTDIR}${file}")
    file(REMOVE "$ENV{DESTDIR}${file}")
    if(EXISTS "$ENV{DESTDIR}${file}" OR IS_SYMLINK "$ENV{DESTDIR}${file}")
      message(FATAL_ERROR "Could not remove $ENV{DESTDIR}${file}")
    endif()
  endif()
endforeach()

if(EXISTS "${record}")
  file(STRINGS "${record}" folders)
  list(POP_FRONT folders prefix)
  foreach(folder IN LISTS folders)
    # rmdir takes only an empty folder.
    if(IS_DIRECTORY "$ENV{DESTDIR}${folder}")
      execute_process(COMMAND rmdir "$ENV{DESTDIR}${folder}" RESULT_VARIABLE status ERROR_QUIET)
      if(status EQUAL 0)
        message(STATUS "Removing: $ENV{DESTDIR}${folder}/")
      endif()
    endif()
  endforeach()
endif()
file(REMOVE "${manifest}" "${record}")
