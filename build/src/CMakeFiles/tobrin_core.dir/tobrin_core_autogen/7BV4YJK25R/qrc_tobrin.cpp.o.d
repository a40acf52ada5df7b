src/CMakeFiles/tobrin_core.dir/tobrin_core_autogen/7BV4YJK25R/qrc_tobrin.cpp.o: \
 /work/main/build/src/tobrin_core_autogen/7BV4YJK25R/qrc_tobrin.cpp \
 /usr/include/stdc-predef.h
