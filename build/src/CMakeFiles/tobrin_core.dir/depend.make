# Empty dependencies file for tobrin_core.
# This may be replaced when dependencies are built.
