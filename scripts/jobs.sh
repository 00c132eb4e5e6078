# The number of parallel jobs of the build and of the tests: $Z3080_JOBS, or
# the machine's cores when it is not set or empty. Sourced by build.sh and
# test.sh. A whole number above 0, leading zeros allowed ("08" is 8).
z3080_jobs="${Z3080_JOBS:-$(nproc)}"
case "$z3080_jobs" in
  *[!0-9]*)
    echo "Z3080_JOBS must be a whole number of jobs above 0, not '${Z3080_JOBS}'" >&2
    exit 2
    ;;
esac
z3080_jobs="${z3080_jobs#"${z3080_jobs%%[!0]*}"}"  # without its leading zeros
if [ -z "$z3080_jobs" ]; then
  echo "Z3080_JOBS must be a whole number of jobs above 0, not '${Z3080_JOBS}'" >&2
  exit 2
fi
