# CMAKE generated file: DO NOT EDIT!
# Timestamp file for custom commands dependencies management for tobrin_core_autogen.
