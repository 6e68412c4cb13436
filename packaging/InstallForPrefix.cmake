# Runs while installing, when CMAKE_INSTALL_PREFIX is the prefix the files
# land under. The wrapper, the units and the man pages are written for the
# default prefix, /usr/local; here each path under it becomes the same path
# under the prefix installed to. Any other /usr/local in them is refused, so
# that a path added later cannot slip into an install under another prefix.
# The COLOURPAGER_* variables come from packaging/CMakeLists.txt.

function(colourpager_full_dir result dir)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  cmake_path(SET dir NORMALIZE "${dir}")
  set(${result} "${dir}" PARENT_SCOPE)
endfunction()

colourpager_full_dir(bin_dir "${COLOURPAGER_BINDIR}")
colourpager_full_dir(data_dir "${COLOURPAGER_DATADIR}")
colourpager_full_dir(man_dir "${COLOURPAGER_MANDIR}")
colourpager_full_dir(unit_dir "${COLOURPAGER_UNITDIR}")

# Longest first, so that share/man is not taken for share.
set(default_dirs /usr/local/lib/systemd/system /usr/local/share/man /usr/local/share /usr/local/bin)
set(installed_dirs "${unit_dir}" "${man_dir}" "${data_dir}" "${bin_dir}")

# Writes SOURCE, its paths under the prefix installed to, as STAGED. Each
# default folder becomes a mark first and the mark its installed folder
# after, so that no folder installed to is ever taken for a default one.
function(colourpager_write_for_prefix source staged)
  file(READ "${source}" text)
  set(mark 0)
  foreach(default_dir IN LISTS default_dirs)
    string(REPLACE "${default_dir}" "@colourpager-dir-${mark}@" text "${text}")
    math(EXPR mark "${mark} + 1")
  endforeach()
  string(REGEX MATCH "[^\n]*/usr/local[^\n]*" unplaced "${text}")
  if(unplaced)
    message(FATAL_ERROR "${source} names a path under /usr/local that the install does not place "
                        "(it places bin, share, share/man and lib/systemd/system): ${unplaced}")
  endif()
  set(mark 0)
  foreach(installed_dir IN LISTS installed_dirs)
    string(REPLACE "@colourpager-dir-${mark}@" "${installed_dir}" text "${text}")
    math(EXPR mark "${mark} + 1")
  endforeach()
  file(WRITE "${staged}" "${text}")
endfunction()

# A folder of its own for each place installed to, since CPack and
# `cmake --install` may install from the same build at once.
string(MD5 place "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(staging "${COLOURPAGER_STAGING_DIR}/${place}")
file(MAKE_DIRECTORY "${staging}")

colourpager_write_for_prefix("${COLOURPAGER_EXAMPLES_DIR}/colourpager-inetd" "${staging}/colourpager-inetd")
file(INSTALL "${staging}/colourpager-inetd" DESTINATION "${bin_dir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

foreach(unit colourpager.socket colourpager@.service)
  colourpager_write_for_prefix("${COLOURPAGER_EXAMPLES_DIR}/${unit}" "${staging}/${unit}")
  file(INSTALL "${staging}/${unit}" DESTINATION "${unit_dir}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

# Compressed, as Debian keeps its man pages; -n leaves the name and the time
# out, so the same page gives the same bytes.
foreach(page IN LISTS COLOURPAGER_MAN_PAGES)
  cmake_path(GET page FILENAME name)
  colourpager_write_for_prefix("${page}" "${staging}/${name}")
  execute_process(COMMAND gzip -9 -n -f "${staging}/${name}" RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the man page ${name}: ${gzip_status}")
  endif()
  file(INSTALL "${staging}/${name}.gz" DESTINATION "${man_dir}/man1"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
