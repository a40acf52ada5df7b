# Installs the menu entry with the program's full path in Exec and TryExec,
# for the prefix it is installed to (also one given only at install time,
# cmake --install --prefix): a desktop starts the programs of its menu from
# its own PATH, which need not hold that prefix's bin folder (~/.local/bin).
# Run by the install rules of resources/ with
#   TOBRIN_DESKTOP_SOURCE  the entry as it is in the sources (Exec=tobrin ...)
#   TOBRIN_DESKTOP_DIR     the folder for the entry, relative to the prefix
#   TOBRIN_BIN_DIR         the program's folder, relative to the prefix
#   TOBRIN_INSTALL_PREFIX  the prefix the installed tree will have
#                          (empty: the prefix installed to)

if(TOBRIN_INSTALL_PREFIX)
  set(_prefix "${TOBRIN_INSTALL_PREFIX}")
else()
  set(_prefix "${CMAKE_INSTALL_PREFIX}")
endif()
set(_program "${_prefix}/${TOBRIN_BIN_DIR}/tobrin")
if(_program MATCHES "\n")
  message(FATAL_ERROR "the program's path holds a line break: ${_program}")
endif()

# In Exec, a path with a reserved character is quoted, and in the quotes
# ", `, $ and \ are escaped; the whole value is then a string, in which a
# backslash is written twice. TryExec is a string only.
set(_exec "${_program}")
if(_exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" _exec "${_exec}")
  set(_exec "\"${_exec}\"")
endif()
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "\\" "\\\\" _try_exec "${_program}")

file(READ "${TOBRIN_DESKTOP_SOURCE}" _entry)
string(REPLACE "\nExec=tobrin " "\nExec=${_exec} " _entry "${_entry}")
string(REPLACE "\nTryExec=tobrin\n" "\nTryExec=${_try_exec}\n" _entry "${_entry}")
if(NOT _entry MATCHES "\nTryExec=[^\n]*/tobrin\n" OR NOT _entry MATCHES "\nExec=[^\n]*/tobrin\"? ")
  message(FATAL_ERROR "${TOBRIN_DESKTOP_SOURCE} does not start the program as Exec=tobrin ARGUMENTS and TryExec=tobrin")
endif()

get_filename_component(_name "${TOBRIN_DESKTOP_SOURCE}" NAME)
set(_destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TOBRIN_DESKTOP_DIR}")
message(STATUS "Installing: ${_destination}/${_name}")
file(MAKE_DIRECTORY "${_destination}")
file(WRITE "${_destination}/${_name}" "${_entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_destination}/${_name}")
