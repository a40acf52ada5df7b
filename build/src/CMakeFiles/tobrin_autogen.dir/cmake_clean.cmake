file(REMOVE_RECURSE
  "CMakeFiles/tobrin_autogen"
  "tobrin_autogen/mocs_compilation.cpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/tobrin_autogen.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
