# Run by CPack once the package's files are staged, before dpkg-shlibdeps
# looks at them. dpkg-shlibdeps runs in the staging folder and takes what
# debian/shlibs.local there says of a library before the library's own
# symbols; the file is no part of the package, whose files are under usr/.
# The lines come from CPACK_TOBRIN_SHLIBS_LOCAL (cmake/Packaging.cmake), in
# the shlibs format: library, version of its soname, dependency.
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/shlibs.local" "${CPACK_TOBRIN_SHLIBS_LOCAL}\n")
