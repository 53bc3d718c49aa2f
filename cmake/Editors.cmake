# Editor support, installed where each editor looks without any set-up: the Vim files in Vim's
# system-wide folder (and Neovim's, which does not read Vim's), the KSyntaxHighlighting
# definition in the folder Kate, KWrite, KDevelop and Qt Creator read, and the VS Code
# extension as a built .vsix in PREFIX/share/qvlc/editors ("Extensions: Install from VSIX...").

set(QVLC_EDITORS_SOURCE ${CMAKE_SOURCE_DIR}/editors)
foreach(folder share/vim/vimfiles share/nvim/site)
  install(FILES ${QVLC_EDITORS_SOURCE}/vim/syntax/qvs.vim DESTINATION ${folder}/syntax)
  install(FILES ${QVLC_EDITORS_SOURCE}/vim/ftdetect/qvs.vim DESTINATION ${folder}/ftdetect)
endforeach()
install(FILES ${QVLC_EDITORS_SOURCE}/kate/quorvel.xml DESTINATION share/org.kde.syntax-highlighting/syntax)

# The .vsix is a zip of the extension's folder with its run-time dependencies. They come from
# npm exactly as package-lock.json pins them (each package's integrity hash is checked) and no
# package's install script is run. -DQVLC_VSIX=OFF builds and installs without it (no npm).
option(QVLC_VSIX "Build and install the VS Code extension (.vsix); needs npm" ON)
if(QVLC_VSIX)
  find_program(QVLC_NPM npm)
  if(NOT QVLC_NPM)
    message(FATAL_ERROR "npm builds the VS Code extension: run scripts/deps.sh, or configure with -DQVLC_VSIX=OFF")
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(READ ${QVLC_EDITORS_SOURCE}/vscode/package.json qvlc_vscode_package)
  string(JSON qvlc_vscode_name GET "${qvlc_vscode_package}" name)
  string(JSON qvlc_vscode_version GET "${qvlc_vscode_package}" version)
  set(QVLC_VSIX_FILE ${CMAKE_BINARY_DIR}/editors/${qvlc_vscode_name}-${qvlc_vscode_version}.vsix)
  set(qvlc_vsix_stage ${CMAKE_BINARY_DIR}/editors/vscode)
  file(GLOB_RECURSE qvlc_vscode_files CONFIGURE_DEPENDS ${QVLC_EDITORS_SOURCE}/vscode/*)
  add_custom_command(OUTPUT ${QVLC_VSIX_FILE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${qvlc_vsix_stage}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${QVLC_EDITORS_SOURCE}/vscode ${qvlc_vsix_stage}
    COMMAND ${QVLC_NPM} ci --prefix ${qvlc_vsix_stage} --omit=dev --ignore-scripts --no-audit --no-fund
            --loglevel=error
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/make-vsix.py ${qvlc_vsix_stage} ${QVLC_VSIX_FILE}
    DEPENDS ${qvlc_vscode_files} ${CMAKE_SOURCE_DIR}/scripts/make-vsix.py
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing the VS Code extension"
    VERBATIM)
  add_custom_target(qvlc-vsix ALL DEPENDS ${QVLC_VSIX_FILE})
  install(FILES ${QVLC_VSIX_FILE} DESTINATION share/qvlc/editors)
endif()
