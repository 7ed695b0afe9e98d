#!/bin/sh
# Runs a test program under a fresh virtual X server of its own. Where none
# can be started, the program runs without a display and skips its cases.
#
# The server picks a free display itself (-displayfd) and says when it is
# ready; it is stopped and waited for before this script ends. It must not
# reset when its last client leaves (-noreset): a test that closes its
# window and opens the next one would find the server resetting, and SDL
# would quietly fall back to drawing off screen.
if command -v Xvfb >/dev/null 2>&1; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-test.XXXXXX") || exit 1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
  pid=$!
  # Up to 20 s for the server to come up (a loaded machine is slow).
  tries=200
  while [ $tries -gt 0 ] && ! [ -s "$dir/display" ] && kill -0 $pid 2>/dev/null; do
    sleep 0.1
    tries=$((tries - 1))
  done
  display=$(cat "$dir/display" 2>/dev/null)
  if [ -n "$display" ]; then
    DISPLAY=":$display" XAUTHORITY=/dev/null "$@"
    status=$?
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    rm -rf "$dir"
    exit $status
  fi
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  cat "$dir/log" >&2
  rm -rf "$dir"
fi
echo "xvfb-test: no X server could be started" >&2
unset DISPLAY
exec "$@"
