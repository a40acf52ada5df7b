# shellcheck shell=bash
# Set-up shared by scripts/run, scripts/test and the other helper scripts:
# installing the Debian packages the build needs, configuring and building.
# Source it from bash; it defines variables and functions and runs nothing.

# shellcheck disable=SC2034  # the variables below are used by the scripts that source this file
TOBRIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)"
TOBRIN_BUILD_DIR="${TOBRIN_ROOT}/build"

# What building the program needs. The tests are built with the program,
# and their HTTPS server needs libssl-dev; HTTPS downloads need
# ca-certificates. The accessibility test switches accessibility on through
# qtbase's private headers (qt6-base-private-dev), as Qt's own tests do.
TOBRIN_BUILD_PACKAGES=(
  cmake g++ make ninja-build
  qt6-base-dev qt6-base-private-dev
  libcurl4-openssl-dev ca-certificates libssl-dev
)

# What running the program on a desktop needs beyond its libraries: Qt's
# platform plugin for Wayland sessions (the one for X comes with libqt6gui6;
# qt6-qpa-plugins holds only the VNC and touch-input plugins), Qt's own
# German texts, and xdg-utils, which find and start the desktop's program
# for a finished download's file.
TOBRIN_RUN_PACKAGES=(
  qt6-wayland qt6-translations-l10n xdg-utils
)

# What the test suite needs beyond the build: the validators of the desktop
# entry and of the AppStream metainfo, Qt's German texts, dbus-daemon for a
# session bus of the tests' own, nginx, which the tests start on
# 127.0.0.1 with a configuration of their own to continue downloads from,
# and xdg-utils with file (by which xdg-open tells a file's type where no
# desktop runs) for opening files on a desktop the tests make.
TOBRIN_TEST_PACKAGES=(
  desktop-file-utils appstream qt6-translations-l10n dbus-daemon nginx xdg-utils file
)

# The CMake options every build in build/ is configured with. scripts/run and
# scripts/test use the same ones, so switching between them never rebuilds.
TOBRIN_CMAKE_OPTIONS=(
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DTOBRIN_WERROR=ON
)

tobrin_say() {
  printf '%s: %s\n' "${0##*/}" "$*" >&2
}

tobrin_jobs() {
  nproc 2>/dev/null || echo 2
}

# Prints those of the given packages that are not installed, one a line.
tobrin_missing_packages() {
  local package status
  for package in "$@"; do
    status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
    if [[ "$status" != "install ok installed" ]]; then
      printf '%s\n' "$package"
    fi
  done
}

# Installs those of the given packages that are missing. As root it runs
# apt-get without asking anything (the package lists are refreshed only when
# something is missing); otherwise it prints the command to run and fails.
# Off Debian it only names the packages and goes on.
tobrin_install_packages() {
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    tobrin_say "not a Debian system: install $* or their equivalents yourself"
    return 0
  fi
  local missing
  mapfile -t missing < <(tobrin_missing_packages "$@")
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  if [[ "$(id -u)" != 0 ]]; then
    tobrin_say "missing packages: ${missing[*]}"
    tobrin_say "install them, then run this script again:"
    printf '  sudo apt-get install %s\n' "${missing[*]}" >&2
    return 1
  fi
  tobrin_say "installing ${missing[*]}"
  local apt=(apt-get -q -y -o DPkg::Lock::Timeout=600
             -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
  # A package's service (nginx's, on every address) is not started while
  # the scripts install it: the programs are started by what uses them.
  local refuse_services=""
  if [[ ! -e /usr/sbin/policy-rc.d ]]; then
    printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
    chmod 755 /usr/sbin/policy-rc.d
    refuse_services=1
  fi
  local status=0
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" update </dev/null || status=$?
  if ((status == 0)); then
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install --no-install-recommends "${missing[@]}" </dev/null || status=$?
  fi
  if [[ -n "$refuse_services" ]]; then
    rm -f /usr/sbin/policy-rc.d
  fi
  return "$status"
}

# Configures (when needed) and builds into the given folder, with the common
# options followed by any extra CMake options given.
tobrin_build() {
  local build_dir="$1"
  shift
  # A build folder configured for another checkout (a copied or cloned tree)
  # cannot be reused: CMake refuses its cache. Start it afresh.
  local cache="$build_dir/CMakeCache.txt"
  if [[ -f "$cache" ]]; then
    local made_for
    made_for="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")"
    if [[ -z "$made_for" || "$(cd "$made_for" 2>/dev/null && pwd -P)" != "$TOBRIN_ROOT" ]]; then
      tobrin_say "$build_dir was configured for ${made_for:-another tree}; starting it afresh"
      find "$build_dir" -mindepth 1 -delete
    fi
  fi
  local configure=(cmake -S "$TOBRIN_ROOT" -B "$build_dir" "${TOBRIN_CMAKE_OPTIONS[@]}" "$@")
  if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    configure+=(-G Ninja)
  fi
  # Configuring again is cheap when nothing changed and makes sure the
  # options above are the ones in force.
  mkdir -p "$build_dir"
  "${configure[@]}" >"$build_dir/configure.log" 2>&1 || {
    cat "$build_dir/configure.log" >&2
    tobrin_say "configuring $build_dir failed"
    return 1
  }
  cmake --build "$build_dir" -j "$(tobrin_jobs)"
}
