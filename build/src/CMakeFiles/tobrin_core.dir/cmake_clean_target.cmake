file(REMOVE_RECURSE
  "libtobrin_core.a"
)
