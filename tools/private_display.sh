# Sourced by the benchmark and screenshot scripts: starts an Xvfb display of their own on the first free
# number from $first_display (default 160), with Mesa's software renderer and the sound driver
# $sound_driver (default null, no device) for everything they start, and waits till the display answers.
# The server's process is left in $xvfb; the script's exit trap calls stop_private_display.
display=""
for n in $(seq "${first_display:-160}" 200); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
# -noreset: the server would otherwise reset when the last client closes and refuse the next for a moment.
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS="${sound_driver:-null}"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

stop_private_display() {
  kill "$xvfb" 2>/dev/null || true
}
