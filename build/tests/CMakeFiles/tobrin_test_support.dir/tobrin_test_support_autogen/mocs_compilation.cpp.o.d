tests/CMakeFiles/tobrin_test_support.dir/tobrin_test_support_autogen/mocs_compilation.cpp.o: \
 /work/main/build/tests/tobrin_test_support_autogen/mocs_compilation.cpp \
 /usr/include/stdc-predef.h
