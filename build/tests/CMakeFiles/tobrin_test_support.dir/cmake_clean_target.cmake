file(REMOVE_RECURSE
  "libtobrin_test_support.a"
)
