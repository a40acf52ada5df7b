# shellcheck shell=bash
# Reading desktop entries, for the scripts that check them. Source it; it
# only defines a function.

# Prints the value of KEY in the [Desktop Entry] group of FILE (the first,
# should there be several), or nothing.
#   usage: desktop_entry_value FILE KEY
desktop_entry_value() {
  sed -n '/^\[Desktop Entry\]/,/^\[/ { /^'"$2"'=/ { s///p; q } }' "$1"
}
