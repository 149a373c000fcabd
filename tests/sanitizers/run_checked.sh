#!/usr/bin/env bash
# Runs one test of the sanitizer tree (build-asan/):
#   run_checked.sh [--vm] [--preload LIBRARIES] COMMAND...
# COMMAND runs with the sanitizers' options below, and every report of the
# test's processes, its children's too, goes to a file in a fresh folder. The
# test fails when any report was written, whatever the exit codes (a script
# may expect a child to fail, or never look); the reports are printed.
# Otherwise the command's own exit code stands (77: skipped).
#   --vm       the test's processes may start a Java VM. The VM handles its
#              own SIGSEGV (null checks, safepoints, stack overflow), so
#              AddressSanitizer lets it install its signal handlers over its
#              own (a process without a VM keeps AddressSanitizer's). Leak
#              checks are off: LeakSanitizer's tracer dies in a process with a
#              VM, and without thread-local roots (use_tls=0) every native
#              block that a Java object holds counts as leaked, as it does not
#              scan the Java heap.
#   --preload  libraries loaded before the program, for a program that is not
#              instrumented itself (the java launcher) but loads a library
#              that is: the sanitizer runtime has to come first, and libstdc++
#              with it, or the runtime's hook of C++ throws finds nothing to
#              call.
# Options set in the caller's ASAN_OPTIONS or UBSAN_OPTIONS come after
# these and win.
set -u
vm= preload=
while [ $# -gt 0 ]; do
  case "$1" in
    --vm) vm=1; shift ;;
    --preload) preload=$2; shift 2 ;;
    *) break ;;
  esac
done

# GCC links AddressSanitizer and UndefinedBehaviorSanitizer as two runtimes
# that export the same function to set the report file, so the one loaded
# first (AddressSanitizer) takes both log_path options and UBSan's messages
# stay on standard error. To leave a report in the file all the same, UBSan
# ends a process by abort() (abort_on_error) and AddressSanitizer reports that
# signal (handle_abort) with the stack, whose __ubsan_handle_* frame names the
# fault; a failed libstdc++ check (_GLIBCXX_ASSERTIONS) ends in abort() too.
# log_path is the same for both, as either may set it last. The other
# options find more: globals used before their initializer ran, string
# functions reading past a terminator, a stack frame used after its function
# returned.
asan=check_initialization_order=1:strict_init_order=1:strict_string_checks=1:detect_stack_use_after_return=1:handle_abort=1
[ -z "$vm" ] || asan+=:allow_user_segv_handler=1:detect_leaks=0
ubsan=print_stacktrace=1:abort_on_error=1

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="$asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}:log_path=$reports/report"
export UBSAN_OPTIONS="$ubsan${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}:log_path=$reports/report"
rc=0
if [ -n "$preload" ]; then
  LD_PRELOAD="$preload${LD_PRELOAD:+:$LD_PRELOAD}" "$@" || rc=$?
else
  "$@" || rc=$?
fi
if [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "==== sanitizer report of process ${report##*.}" >&2
    cat "$report" >&2
  done
  if [ -z "$vm" ] && grep -q 'Tracer caught signal\|LeakSanitizer has encountered a fatal error\|libjvm\.so' "$reports"/*; then
    echo "A process had a Java VM in it (no leak checks there, and the VM needs its signal handlers): run the test with --vm" >&2
  fi
  echo "FAIL: sanitizer reports (the command exited $rc)" >&2
  exit 1
fi
exit "$rc"
