# shellcheck shell=bash
# Sanitizer builds for scripts/test: AddressSanitizer with UndefinedBehavior-
# Sanitizer in build-asan, ThreadSanitizer in build-tsan. Source it from bash
# after setup.sh; it defines a function and runs nothing.

TOBRIN_SANITIZER_DIR="${TOBRIN_ROOT}/scripts/lib/sanitizers"

# Points scripts/test at the build folder of the given sanitizer (address or
# thread) and exports the run-time options under which any report fails the
# test that caused it. Sets the caller's build_dir and extra_cmake_options.
tobrin_use_sanitizer() {
  local kind="$1"
  case "$kind" in
    address)
      build_dir="${TOBRIN_ROOT}/build-asan"
      # halt_on_error makes the first report end the test with a failure;
      # leaks count as reports too.
      export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=23:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:detect_odr_violation=2"
      export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=24"
      ;;
    thread)
      build_dir="${TOBRIN_ROOT}/build-tsan"
      export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=${TOBRIN_SANITIZER_DIR}/tsan.supp:print_suppressions=0"
      ;;
    *)
      tobrin_say "unknown sanitizer: $kind (address or thread)"
      return 2
      ;;
  esac
  extra_cmake_options+=("-DTOBRIN_SANITIZE=$kind")
  tobrin_say "sanitizer build: $kind in ${build_dir#"$TOBRIN_ROOT"/}"
}
