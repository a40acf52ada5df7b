# Empty custom commands generated dependencies file for tobrin_core_autogen.
# This may be replaced when dependencies are built.
