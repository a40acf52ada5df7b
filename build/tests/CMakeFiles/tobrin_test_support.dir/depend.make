# Empty dependencies file for tobrin_test_support.
# This may be replaced when dependencies are built.
