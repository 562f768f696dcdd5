# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags, as dpkg-buildflags gives them with every hardening
# feature on: stack protector, fortified C library calls, format checks,
# read-only relocations bound at start-up. The distribution's packages are
# built so and lintian looks for them; without dpkg-buildflags (another
# system) nothing is added.
option(REELVANE_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
if(REELVANE_HARDENING)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(DPKG_BUILDFLAGS)
    function(reelvane_buildflags kind out)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${DPKG_BUILDFLAGS} --get ${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      # The optimisation and debug levels are the build type's; the prefix map
      # names the folder cmake was started in, which is no concern of ours.
      string(REGEX REPLACE "(^| )(-O[0-9s]?|-g|-ffile-prefix-map=[^ ]*)( |$)" " " flags " ${flags} ")
      string(REGEX REPLACE "(^| )(-O[0-9s]?|-g|-ffile-prefix-map=[^ ]*)( |$)" " " flags "${flags}")
      string(STRIP "${flags}" flags)
      set(${out} "${flags}" PARENT_SCOPE)
    endfunction()
    reelvane_buildflags(CPPFLAGS cppflags)
    reelvane_buildflags(CXXFLAGS cxxflags)
    reelvane_buildflags(LDFLAGS ldflags)
    # The fortified calls need optimisation: the build types without it get none.
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      add_compile_options(SHELL:${cppflags})
    endif()
    add_compile_options(SHELL:${cxxflags})
    add_link_options(SHELL:${ldflags})
    message(STATUS "Hardening flags: ${cppflags} ${cxxflags} | ${ldflags}")
  endif()
endif()
