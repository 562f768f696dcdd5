# SPDX-License-Identifier: GPL-3.0-or-later
# What the desktop and the system need besides the two programs: the desktop
# entry, AppStream metainfo, icons, man pages and bash completion. All of it is
# made in the build tree and installed under the GNUInstallDirs folders.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GO_MD2MAN go-md2man REQUIRED)

set(desktop_out ${CMAKE_BINARY_DIR}/desktop)

# Desktop entry and metainfo, named after the application id.
install(FILES ${CMAKE_SOURCE_DIR}/resources/${REELVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/resources/${REELVANE_APP_ID}.metainfo.xml.in
               ${desktop_out}/${REELVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${desktop_out}/${REELVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons: the drawing, and PNGs rendered from it for each hicolor size.
set(icon_svg ${CMAKE_SOURCE_DIR}/resources/icons/${REELVANE_APP_ID}.svg)
set(icon_outputs)
foreach(size 16 32 48 64 128 256 512)
  set(png ${desktop_out}/icons/${size}x${size}/${REELVANE_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_out}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${icon_svg}
    DEPENDS ${icon_svg}
    COMMENT "Rendering the ${size} px icon")
  list(APPEND icon_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man pages from the Markdown manuals in docs/, which the README links to.
set(man_outputs)
foreach(page reelvane reelvane-cli)
  set(source ${CMAKE_SOURCE_DIR}/docs/${page}.1.md)
  set(man ${desktop_out}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${man}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_out}/man
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${man} -DTITLE=${page}
            -DDATE=${REELVANE_RELEASE_DATE} -DVERSION=${PROJECT_VERSION} -DMD2MAN=${GO_MD2MAN}
            -P ${CMAKE_SOURCE_DIR}/cmake/make-manpage.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/make-manpage.cmake ${CMAKE_SOURCE_DIR}/cmake/man-tidy.awk
    COMMENT "Making the man page ${page}(1)")
  list(APPEND man_outputs ${man})
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Documents: the copyright notice (DEP-5, every licence of the tree) and the
# README, which the man pages point to (gzipped, as Debian wants documents of
# some size). The Debian changelog and lintian's notes come from debian/.
add_custom_command(
  OUTPUT ${desktop_out}/doc/README.md.gz
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/README.md -DOUTPUT=${desktop_out}/doc/README.md.gz
          -P ${CMAKE_SOURCE_DIR}/cmake/gzip-file.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/gzip-file.cmake)
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${desktop_out}/doc/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/reelvane)

add_custom_target(desktop_files ALL DEPENDS ${icon_outputs} ${man_outputs} ${desktop_out}/doc/README.md.gz)

# bash-completion looks in <data dir>/bash-completion/completions of every
# XDG data folder, /usr/local/share as well as /usr/share.
install(FILES ${CMAKE_SOURCE_DIR}/resources/completion/reelvane-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
