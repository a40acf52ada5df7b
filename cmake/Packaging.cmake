# The Debian package of Tobrin, made by CPack's DEB generator
# (scripts/package builds it). Besides the CPack settings this file installs
# the documents every Debian package carries: the copyright file, generated
# from LICENSE, the changelog and the manual page, both gzip-compressed
# without a time stamp so that the same sources give the same bytes.

set(TOBRIN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(TOBRIN_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(TOBRIN_MAINTAINER "Tobrin-Projekt <tobrin@example.org>")
set(TOBRIN_HOMEPAGE "https://tobrin.example.org")

# The package's version is the program's own version text ("1.00"), the one
# the window and the AppStream metainfo show. It is a valid Debian version as
# it stands; without a Debian revision the package is a native one.
get_target_property(_tobrin_definitions tobrin_core INTERFACE_COMPILE_DEFINITIONS)
if(NOT _tobrin_definitions MATCHES "TOBRIN_VERSION_TEXT=\"([0-9][0-9A-Za-z.+~]*)\"")
  message(FATAL_ERROR "cannot read the version text TOBRIN_VERSION_TEXT of tobrin_core")
endif()
set(TOBRIN_PACKAGE_VERSION ${CMAKE_MATCH_1})

# --- Documents in /usr/share/doc/tobrin and the manual page ----------------
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE
  ${TOBRIN_PACKAGING_DIR}/changelog
  ${TOBRIN_PACKAGING_DIR}/tobrin.1)

# copyright in the machine-readable format: the copyright line and the
# permission text of the MIT license in LICENSE, under the license's Debian
# short name, Expat.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _tobrin_license)
if(NOT _tobrin_license MATCHES "\nCopyright \\([cC]\\) ([^\n]+)\n\n(Permission is hereby granted[^\n]*\n.*)$")
  message(FATAL_ERROR "LICENSE does not hold the MIT license text this package describes")
endif()
set(_tobrin_copyright_holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" _tobrin_license_text)
# Continuation lines start with a space; an empty line becomes " .".
string(REPLACE "\n" "\n " _tobrin_license_text "${_tobrin_license_text}")
string(REPLACE "\n \n" "\n .\n" _tobrin_license_text "${_tobrin_license_text}")
file(CONFIGURE OUTPUT ${TOBRIN_PACKAGING_OUT}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tobrin
Upstream-Contact: ${TOBRIN_MAINTAINER}
Source: ${TOBRIN_HOMEPAGE}

Files: *
Copyright: ${_tobrin_copyright_holder}
License: Expat

License: Expat
 ${_tobrin_license_text}
" @ONLY)

find_program(TOBRIN_GZIP gzip REQUIRED)
foreach(_tobrin_document changelog tobrin.1)
  execute_process(
    COMMAND ${TOBRIN_GZIP} -9 -n -c
    INPUT_FILE ${TOBRIN_PACKAGING_DIR}/${_tobrin_document}
    OUTPUT_FILE ${TOBRIN_PACKAGING_OUT}/${_tobrin_document}.gz
    RESULT_VARIABLE _tobrin_gzip_result)
  if(NOT _tobrin_gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress packaging/debian/${_tobrin_document}")
  endif()
endforeach()

# A native package keeps its changelog as changelog.gz. The folder is named
# after the package, not after the CMake project as CMAKE_INSTALL_DOCDIR is.
install(FILES ${TOBRIN_PACKAGING_OUT}/copyright ${TOBRIN_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tobrin)
install(FILES ${TOBRIN_PACKAGING_OUT}/tobrin.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A stripped install (as CPack makes it) also drops the compiler's notes from
# the program file, as Debian's own packages do. These rules run after those
# of src/, which install the program.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(
        COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tobrin\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# --- CPack ------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
# Values reach CPack as written here (the description has line breaks).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME tobrin)
set(CPACK_PACKAGE_VERSION ${TOBRIN_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Tobrin-Projekt")
set(CPACK_PACKAGE_CONTACT "${TOBRIN_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TOBRIN_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download manager with a single window")
set(CPACK_PACKAGE_DESCRIPTION
"Tobrin collects web addresses (URLs) in a list, one row per download:
a button appends a row to type the URL in, or text and links are dropped
onto the list from another program. Ticking a row downloads its URL over
HTTP or HTTPS into the working directory (started from the desktop's
menu, the download folder); one download runs at a time.

Each row shows the state of its transfer, the announced size and the
number of bytes received so far. The user interface is German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories the install step creates get the usual modes whatever the
# umask of the one who builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOBRIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TOBRIN_HOMEPAGE})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program and its transfer module are linked with (Qt,
# libcurl, the C++ runtime) are found by dpkg-shlibdeps, from the symbols
# they use. What the symbols cannot tell is given here. HTTPS needs the
# certificate authorities' bundle, without which every HTTPS download fails.
# The transfer module sets CURLOPT_QUICK_EXIT, which libcurl knows from 7.87
# on, while its symbols ask only for 7.68: an override that dpkg-shlibdeps
# reads before libcurl's own symbols (cmake/ShlibsOverride.cmake writes it)
# gives libcurl4 that version, so that Depends names libcurl4 once.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_TOBRIN_SHLIBS_LOCAL "libcurl 4 libcurl4 (>= 7.87.0)")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ShlibsOverride.cmake)
# Qt opens its platform plugins with dlopen, so dpkg-shlibdeps does not see
# them either. libqt6gui6 holds those for X (xcb) and offscreen; the one for
# Wayland sessions is qt6-wayland's. Qt's own German texts (the editors'
# context menu) are in qt6-translations-l10n; without them they are English.
# "Datei öffnen" and "Ordner öffnen" find and start the desktop's program
# with xdg-utils; without them they open nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, xdg-utils")

include(CPack)
