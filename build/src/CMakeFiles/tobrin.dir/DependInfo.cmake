
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/build/src/tobrin_autogen/mocs_compilation.cpp" "src/CMakeFiles/tobrin.dir/tobrin_autogen/mocs_compilation.cpp.o" "gcc" "src/CMakeFiles/tobrin.dir/tobrin_autogen/mocs_compilation.cpp.o.d"
  "/work/main/src/window/main.cpp" "src/CMakeFiles/tobrin.dir/window/main.cpp.o" "gcc" "src/CMakeFiles/tobrin.dir/window/main.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/src/CMakeFiles/tobrin_core.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
