# The Windows programs' resources (res/qvlc.rc.in): the icon, the version information from the
# project's version and the manifest, compiled by windres into the executable.
enable_language(RC)

function(qvlc_windows_resources target description)
  set(QVLC_PROGRAM ${target})
  set(QVLC_FILE_DESCRIPTION ${description})
  set(QVLC_ICON_FILE ${CMAKE_SOURCE_DIR}/res/icon.ico)
  set(QVLC_MANIFEST_FILE ${CMAKE_SOURCE_DIR}/res/qvlc.manifest)
  set(rc ${CMAKE_BINARY_DIR}/res/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/res/qvlc.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres does not see the icon and the manifest as inputs of the resource script.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${QVLC_ICON_FILE};${QVLC_MANIFEST_FILE}")
endfunction()
