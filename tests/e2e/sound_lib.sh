# Helpers of the tests that listen to the game, sourced after lib.sh. OpenAL Soft's wave driver writes
# what the game plays into a file, in real time, and wavprobe (its path in HQ_WAVPROBE, which CTest
# sets) measures it window by window. Times are seconds of the recording, whose clock starts when the
# game opens its sound device; wave_now reads that clock while the game runs, so a test can say when it
# pressed a key in the recording's own time, however slowly the game started.

WAVPROBE="${HQ_WAVPROBE:-}"
[ -x "$WAVPROBE" ] || fail "wavprobe not found: HQ_WAVPROBE should name the built tools/wavprobe"
WAVE="$WORK/game.wav"
PROBE="$WORK/probe.txt"
WAVE_BYTES_PER_SECOND=176400  # 44100 frames of two 16-bit samples

# A failed step (a key sent to a window that is gone, say) shows what the game printed.
show_game_on_failure() {
  local status=$?
  if [ "$status" != 0 ]; then
    echo "game ${GAME_PID:+(pid $GAME_PID, $(kill -0 "$GAME_PID" 2>/dev/null && echo running || echo ended)) }output:" >&2
    cat "$WORK/out.txt" "$WORK/err.txt" >&2 2>/dev/null || true
  fi
  cleanup
}
trap show_game_on_failure EXIT

# The next game started plays into a new $WAVE. ALSOFT_DRIVERS wins over the file's drivers line, and
# test.sh sets it to null, so it is set here too.
use_wave_output() {
  printf '[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = %s\n' \
    "$WAVE" > "$WORK/alsoft.conf"
  rm -f "$WAVE"
  export ALSOFT_CONF="$WORK/alsoft.conf" ALSOFT_DRIVERS=wave
}

# Seconds recorded so far (0 before the device is open). The 68-byte header is too small to matter.
wave_now() {
  local bytes
  bytes=$(stat -c %s "$WAVE" 2>/dev/null || echo 0)
  awk -v b="$bytes" -v r="$WAVE_BYTES_PER_SECOND" 'BEGIN { printf "%.3f", b / r }'
}

# probe [--loudness] WINDOW [BAND ...]: measures the recording into $PROBE, wavprobe's lines (time rms
# hz, then hz and amplitude per band).
probe() {
  local flags=()
  if [ "${1:-}" = "--loudness" ]; then
    flags=(--loudness)
    shift
  fi
  "$WAVPROBE" "${flags[@]}" "$WAVE" "$@" | grep -v '^#' > "$PROBE"
  [ -s "$PROBE" ] || fail "nothing was recorded in $WAVE"
}

# Holds a key down for a while, so that several frames of the game see it held (a press and release
# within one frame would go unseen). The events go straight to the window: no focus is needed. Key
# names as xdotool knows them: w, s, space, F11.
hold_key() {
  local window="$1" key="$2" seconds="$3"
  xdotool keydown --window "$window" "$key"
  sleep "$seconds"
  xdotool keyup --window "$window" "$key"
}

# calc EXPRESSION: its value, worked out by awk ("$start + 0.5").
calc() {
  awk "BEGIN { print $1 }"
}

# measure FUNC COLUMN FROM TO: max, min, mean or count of a column of $PROBE over the windows that
# start in [FROM, TO), both expressions for calc. Columns count from 1 (time), 2 rms, 3 hz, then two
# per band.
measure() {
  awk -v f="$1" -v c="$2" -v a="$(calc "$3")" -v b="$(calc "$4")" '
    $1 >= a && $1 < b { n++; s += $c; if (n == 1 || $c > hi) hi = $c; if (n == 1 || $c < lo) lo = $c }
    END {
      if (f == "count") { print n + 0; exit }
      if (n == 0) { print "nan"; exit }
      if (f == "max") print hi; else if (f == "min") print lo; else print s / n
    }' "$PROBE"
}

# onsets COLUMN THRESHOLD FROM TO [LOW]: start times of the runs of windows above THRESHOLD in a
# column of $PROBE, one per line, over the windows that start in [FROM, TO). With LOW a run lasts
# until the column falls below LOW, so a sound that wavers about THRESHOLD counts once.
onsets() {
  awk -v c="$1" -v t="$2" -v a="$(calc "$3")" -v b="$(calc "$4")" -v low="${5:-$2}" '
    $1 >= a && $1 < b {
      if (!inside && $c > t) { print $1; inside = 1 } else if (inside && $c < low) inside = 0
    }' "$PROBE"
}

# check CONDITION MESSAGE: the condition in awk syntax over numbers already substituted.
check() {
  awk "BEGIN { exit !($1) }" || fail "$2"
}
