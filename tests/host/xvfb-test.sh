#!/bin/sh
# Runs a test program under a fresh virtual X server. Where none can be
# started, the program runs without a display and skips its cases.
XVFB_ARGS="-screen 0 1024x768x24 -nolisten tcp"
if command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a -s "$XVFB_ARGS" true >/dev/null 2>&1; then
  exec xvfb-run -a -s "$XVFB_ARGS" "$@"
fi
echo "xvfb-test: no X server could be started" >&2
unset DISPLAY
exec "$@"
