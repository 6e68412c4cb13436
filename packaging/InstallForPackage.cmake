# Runs while CPack installs the Debian package's files: the package's
# changelog, compressed as Debian keeps it (-n: the same text gives the same
# bytes), beside the copyright; and the lintian overrides, where lintian
# looks for them. The COLOURPAGER_* variables come from
# packaging/CMakeLists.txt.

set(doc_dir "${COLOURPAGER_DOCDIR}")
if(NOT IS_ABSOLUTE "${doc_dir}")
  set(doc_dir "${CMAKE_INSTALL_PREFIX}/${doc_dir}")
endif()
set(overrides_dir "${CMAKE_INSTALL_PREFIX}/${COLOURPAGER_DATADIR}/lintian/overrides")

file(MAKE_DIRECTORY "${COLOURPAGER_STAGING_DIR}")
configure_file("${COLOURPAGER_CHANGELOG}" "${COLOURPAGER_STAGING_DIR}/changelog.Debian" COPYONLY)
execute_process(COMMAND gzip -9 -n -f "${COLOURPAGER_STAGING_DIR}/changelog.Debian" RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the package's changelog: ${gzip_status}")
endif()
file(INSTALL "${COLOURPAGER_STAGING_DIR}/changelog.Debian.gz" DESTINATION "${doc_dir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${COLOURPAGER_LINTIAN_OVERRIDES}" DESTINATION "${overrides_dir}" RENAME colourpager
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
