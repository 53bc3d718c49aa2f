# Install rules: `cmake --install BUILD --prefix PREFIX` lays out a program that runs from any
# working folder. The executables go to PREFIX/bin and their data to PREFIX/share/qvlc; the
# programs find that folder from their own location (platform/Files.cpp), so the two folder
# names are written out here rather than taken from GNUInstallDirs, and the install may be moved.

set(QVLC_PACKAGING_SOURCE ${CMAKE_SOURCE_DIR}/packaging)
set(QVLC_PACKAGING_BINARY ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS cmpqvl12 qvlc-inspect qvlc-lsp RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/res/icon.ico DESTINATION share/qvlc/res)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION share/qvlc/samples)
install(FILES ${CMAKE_SOURCE_DIR}/docs/language.md ${QVLC_PACKAGING_SOURCE}/copyright
        DESTINATION share/doc/qvlc)

# Desktop integration: the entry that opens .qvs files, and the file type itself.
install(FILES ${QVLC_PACKAGING_SOURCE}/qvlc.desktop DESTINATION share/applications)
install(FILES ${QVLC_PACKAGING_SOURCE}/qvlc-mime.xml DESTINATION share/mime/packages RENAME qvlc.xml)
foreach(program cmpqvl12 qvlc-inspect)
  # bash-completion loads a command's completion from a file named after the command.
  install(FILES ${QVLC_PACKAGING_SOURCE}/qvlc.bash-completion
          DESTINATION share/bash-completion/completions RENAME ${program})
endforeach()

# The hicolor icons are drawn from res/icon.ico, which holds 16, 32 and 48 pixel images
# (scripts/make-icon.py); the sizes between are scaled down from the 48 pixel one.
find_program(QVLC_CONVERT NAMES convert magick)
if(NOT QVLC_CONVERT)
  message(FATAL_ERROR "ImageMagick's convert makes the installed icons: run scripts/deps.sh")
endif()
set(qvlc_icon_images "16:0" "22:2" "24:2" "32:1" "48:2")
set(qvlc_generated)
foreach(entry ${qvlc_icon_images})
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 size)
  list(GET entry 1 image)
  set(png ${QVLC_PACKAGING_BINARY}/icons/${size}x${size}/qvlc.png)
  # No time chunks, so that a rebuild gives the same bytes.
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QVLC_PACKAGING_BINARY}/icons/${size}x${size}
    COMMAND ${QVLC_CONVERT} "${CMAKE_SOURCE_DIR}/res/icon.ico[${image}]" -resize ${size}x${size} -strip
            -define png:exclude-chunks=date,time PNG32:${png}
    DEPENDS ${CMAKE_SOURCE_DIR}/res/icon.ico
    VERBATIM)
  list(APPEND qvlc_generated ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages and the changelog are installed compressed, without a time stamp in the header.
foreach(file cmpqvl12.1 qvlc-inspect.1 qvlc-lsp.1 changelog)
  set(gz ${QVLC_PACKAGING_BINARY}/${file}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${QVLC_PACKAGING_SOURCE}/${file} ${QVLC_PACKAGING_BINARY}/${file}
    COMMAND gzip -9nf ${QVLC_PACKAGING_BINARY}/${file}
    DEPENDS ${QVLC_PACKAGING_SOURCE}/${file}
    VERBATIM)
  list(APPEND qvlc_generated ${gz})
endforeach()
install(FILES ${QVLC_PACKAGING_BINARY}/cmpqvl12.1.gz ${QVLC_PACKAGING_BINARY}/qvlc-inspect.1.gz
              ${QVLC_PACKAGING_BINARY}/qvlc-lsp.1.gz
        DESTINATION share/man/man1)
install(FILES ${QVLC_PACKAGING_BINARY}/changelog.gz DESTINATION share/doc/qvlc)

add_custom_target(qvlc-install-files ALL DEPENDS ${qvlc_generated})

include(${CMAKE_CURRENT_LIST_DIR}/Editors.cmake)

# The install test lays the program out in a temporary prefix, runs it from a folder without
# res/ (inspect report and a real window on Xvfb), checks the desktop entry, the file type,
# the manual pages, then builds the Debian package and checks its contents and lintian.
# The sanitizer build skips it: it checks the layout and the package, not the code.
if(QVLC_TESTS AND NOT QVLC_SANITIZE)
  find_program(QVLC_XVFB_RUN xvfb-run)
  if(QVLC_XVFB_RUN AND TARGET qvlc-xwin)
    enable_testing()
    add_test(NAME Install.PrefixAndPackage
      COMMAND ${QVLC_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset"
              ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(Install.PrefixAndPackage PROPERTIES LABELS "gui;install" TIMEOUT 300)
  endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
