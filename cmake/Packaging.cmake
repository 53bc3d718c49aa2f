# `cpack -G DEB` in the build folder writes qvlc_VERSION_amd64.deb from the install rules of
# cmake/Install.cmake, installed under /usr.
#
# The package needs no maintainer scripts: desktop-file-utils, shared-mime-info,
# hicolor-icon-theme and man-db watch /usr/share/applications, /usr/share/mime/packages,
# /usr/share/icons/hicolor and /usr/share/man through dpkg file triggers and bring their
# databases up to date whenever a package adds or removes files there.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvlc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the QVLC authors")
set(CPACK_PACKAGE_CONTACT "the QVLC authors <qvlc@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runner for Quorvel scripts that describe desktop windows")
# CPack puts the summary above this text as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "QVLC runs scripts written in the Quorvel language (.qvs files): a small,
line-oriented language that describes one desktop window with its labels and
memos, variables and values from built-in date, system, hardware and math
libraries.
.
The package holds the program (cmpqvl12), a tool that runs a script without a
window and reports what it did or lists the lines it ignored (qvlc-inspect),
a language server for editors (qvlc-lsp), samples, the language guide, and a
desktop entry that opens .qvs files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies are read from the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
