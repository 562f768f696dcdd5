# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack for each generator.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_REELVANE_UPDATE_CHECK)
  message(WARNING "This build makes the start-up update check. A Debian package should be "
                  "built with -DREELVANE_UPDATE_CHECK=OFF: updates come from the package manager.")
endif()
