# Sourced by the benchmark scripts: starts an Xvfb display of their own on the first free number from
# :160, with Mesa's software renderer and no sound device for everything they start, and waits till the
# display answers. The script's cleanup stops the server, whose process is left in $xvfb.
display=""
for n in $(seq 160 200); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
