src/CMakeFiles/tobrin_core.dir/window/resize_rule.cpp.o: \
 /work/main/src/window/resize_rule.cpp /usr/include/stdc-predef.h \
 /work/main/src/window/resize_rule.h
