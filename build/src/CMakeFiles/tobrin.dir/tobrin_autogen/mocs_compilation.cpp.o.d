src/CMakeFiles/tobrin.dir/tobrin_autogen/mocs_compilation.cpp.o: \
 /work/main/build/src/tobrin_autogen/mocs_compilation.cpp \
 /usr/include/stdc-predef.h
