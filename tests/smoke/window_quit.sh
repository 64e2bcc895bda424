#!/usr/bin/env bash
# Starts the real window under Xvfb, clicks the quit box, answers the question with JA and expects
# the program to end with exit code 0.
set -euo pipefail
tavo="$1"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "smoke test needs $tool (scripts/setup installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch Intro   # skip the title screen
export XDG_RUNTIME_DIR="$work"
xvfb-run -a -e /dev/stdout -s "-screen 0 1280x1024x24" bash -c '
  set -u
  unset QT_QPA_PLATFORM
  "$0" & pid=$!
  for i in $(seq 1 300); do
    win=$(xdotool search --name "tAVo DOS" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then echo "window did not appear"; kill $pid; exit 1; fi
  # The main loop starts 100 ms after the window is shown; a click before it is kept for it.
  sleep 0.5
  xdotool mousemove 8 8 click 1
  # Space answers the question with JA; over the quit box it also opens the question, should the
  # click have come too early.
  for i in $(seq 1 120); do
    sleep 0.25
    kill -0 $pid 2>/dev/null || break
    xdotool key space
  done
  if kill -0 $pid 2>/dev/null; then echo "program did not end"; kill $pid; exit 1; fi
  wait $pid
' "$tavo"
