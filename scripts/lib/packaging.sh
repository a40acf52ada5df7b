# shellcheck shell=bash
# What building and checking the Debian package needs beyond the build
# (scripts/lib/setup.sh). Source it after setup.sh; it only defines variables.

# shellcheck disable=SC2034  # used by the scripts that source this file
# dpkg-dev brings dpkg-shlibdeps, which finds the libraries the package
# depends on, and dpkg-buildflags, which gives Debian's hardening flags;
# CPack finds the program files to look at with file.
TOBRIN_PACKAGE_PACKAGES=(
  dpkg-dev file
)

# What the package checks use on top: lintian, and a virtual X display with
# xwininfo to find the installed program's window.
TOBRIN_PACKAGE_TEST_PACKAGES=(
  lintian xvfb x11-utils
)

# The folder scripts/package builds the package in, unless told another.
TOBRIN_PACKAGE_BUILD_DIR="${TOBRIN_ROOT}/build-package"
