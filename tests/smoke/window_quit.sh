#!/usr/bin/env bash
# Starts the real window under Xvfb, clicks the quit box, answers the question with JA and expects
# the program to end with exit code 0.
set -euo pipefail
tavo="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch Intro   # skip the title screen
export XDG_RUNTIME_DIR="$work"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  unset QT_QPA_PLATFORM
  "$0" & pid=$!
  for i in $(seq 1 100); do
    win=$(xdotool search --name "tAVo DOS" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then echo "window did not appear"; kill $pid; exit 1; fi
  sleep 1.5
  xdotool mousemove 8 8 click 1
  sleep 1
  xdotool key space
  for i in $(seq 1 100); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then echo "program did not end"; kill $pid; exit 1; fi
  wait $pid
' "$tavo"
