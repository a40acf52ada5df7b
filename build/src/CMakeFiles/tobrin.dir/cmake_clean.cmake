file(REMOVE_RECURSE
  "CMakeFiles/tobrin_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tobrin_autogen.dir/ParseCache.txt"
  "tobrin_autogen"
  "CMakeFiles/tobrin.dir/tobrin_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tobrin.dir/tobrin_autogen/mocs_compilation.cpp.o.d"
  "CMakeFiles/tobrin.dir/window/main.cpp.o"
  "CMakeFiles/tobrin.dir/window/main.cpp.o.d"
  "tobrin"
  "tobrin.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tobrin.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
