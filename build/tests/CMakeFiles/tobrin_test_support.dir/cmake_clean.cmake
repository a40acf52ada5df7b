file(REMOVE_RECURSE
  "CMakeFiles/tobrin_test_support_autogen.dir/AutogenUsed.txt"
  "CMakeFiles/tobrin_test_support_autogen.dir/ParseCache.txt"
  "tobrin_test_support_autogen"
  "CMakeFiles/tobrin_test_support.dir/tobrin_test_support_autogen/mocs_compilation.cpp.o"
  "CMakeFiles/tobrin_test_support.dir/tobrin_test_support_autogen/mocs_compilation.cpp.o.d"
  "libtobrin_test_support.a"
  "libtobrin_test_support.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tobrin_test_support.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
