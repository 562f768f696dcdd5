# SPDX-License-Identifier: GPL-3.0-or-later
# cpack -G DEB in the build tree makes reelvane_<version>_<arch>.deb from the
# install rules. Build the package with -DREELVANE_UPDATE_CHECK=OFF: on Debian
# updates come from the package manager.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME reelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${REELVANE_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${REELVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert HEVC camera movies into H.264 MP4 files")
# The README's description, wrapped for the control file.
set(CPACK_PACKAGE_DESCRIPTION
"Reelvane turns HEVC (H.265) movies, as cameras record them onto SD cards,
into H.264 MP4 files that every editor, TV and old computer can play. Add
movies to the job table (Add Files or drag and drop), check length, audio,
output size and quality, pick an output folder and press Convert. The system
ffmpeg converts the rows one after another.

reelvane-cli does the same from a terminal or a script.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${REELVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${REELVANE_HOMEPAGE}")
# Qt, OpenSSL and the C++ run-time come from dpkg-shlibdeps. Not linked, yet
# needed: the encoder, and Qt's X11 display plugin (xcb, in qt6-qpa-plugins),
# without which the window cannot open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, qt6-qpa-plugins")
# The Wayland plugin is a package of its own: without it a Wayland session
# falls back to XWayland. Opening the output folder goes through xdg-open; Qt's
# own dialogs speak the user's language with qt6-translations-l10n.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The build tree keeps its debug information; the package does not.
set(CPACK_STRIP_FILES ON)
set(CPACK_REELVANE_UPDATE_CHECK ${REELVANE_UPDATE_CHECK})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/DebianPackageChecks.cmake)
include(CPack)
