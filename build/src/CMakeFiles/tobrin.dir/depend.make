# Empty dependencies file for tobrin.
# This may be replaced when dependencies are built.
