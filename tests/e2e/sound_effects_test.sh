#!/usr/bin/env bash
# Guards the four one-shot effects as the player hears them from the real game: the flip's whoosh on
# the flip key, the scream when the scooter falls off, the explosion when it hits an obstacle and the
# chime at the end of the race. Each must come when its event happens, exactly once (a test in the
# wrong place of the frame would replay it every frame of the crash or the finish), and nothing else
# may sound: the engine and brake loops stay paused, and after a crash the engine falls silent.
#
# Each event gets a tiny course of its own (tests/fixtures/sound) with the shipped scooter: a bare
# floor without a ceiling, so that a flip ends upside down over nothing and the scooter falls up to
# the scream; an obstacle straight ahead; a wide pad of floor under a finish sheet, round whose middle
# the scooter spirals for its two laps. The music is off, so only effects play, and the engine while
# the scooter drives.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_lib.sh"

FIXTURES="$(cd "$E2E_DIR/../fixtures/sound" && pwd)"
SILENT=0.001      # rms of a window without any sound (the mixer's dither is far below)
HEARD=0.01        # rms of a window in which an effect sounds
WINDOW=0.05       # seconds per measured window
FLIP_BAND=1500:5000
VOICE_BAND=300:800
CHIME_BAND=1000:2200
EXPLOSION=0.15        # rms of the explosion's first windows
ENGINE_AT_CRASH=0.06  # and above the engine at the speed of the crash (volume 0.3, rms 0.04)

# The course in $WORK/course: the shipped scooter and signs, and for every course model the fixture
# named in a NAME=FIXTURE argument or else one small triangle far away.
make_course() {
  rm -rf "${WORK:?}/course"
  mkdir -p "$WORK/course"
  for model in lap2 record wheels kasten man skybox numberWheel square; do
    ln -s "$DATA_DIR/models/$model.obj" "$WORK/course/$model.obj"
    ln -s "$DATA_DIR/models/$model.mtl" "$WORK/course/$model.mtl"
  done
  for model in boden_gerade boden_kurve_klein boden_kurve_gross boden_uebergang boom babylon ghoul finish; do
    ln -s "$FIXTURES/far.obj" "$WORK/course/$model.obj"
  done
  local pair
  for pair in "$@"; do
    ln -sf "$FIXTURES/${pair#*=}.obj" "$WORK/course/${pair%%=*}.obj"
  done
}

# Starts the game on a course of make_course, music off, playing into the wave file; WINDOW_ID and
# RACE_START (recording time when the race began) are set.
start_on_course() {
  rm -rf "${WORK:?}/bin" "${WORK:?}/Harrowquill2"
  make_game_folder "$(printf '%s\n' 'mp ../course/' 'tp ../Harrowquill2/textures/' \
    'sp ../Harrowquill2/sounds/' 'width 400 height 300' 'fc 0 music 0 bloom 1 wf 0 trnsp 1')"
  printf '0:0:0' > "$WORK/Harrowquill2/record.txt"
  use_wave_output
  start_game
  WINDOW_ID=$(wait_window)
  wait_output "---NEW RACE---"
  RACE_START=$(wave_now)
}

stop_game() {
  close_and_wait "$WINDOW_ID"
  [ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE after closing the window"
}

# The first sound heard from AT on: EFFECT_START, and EFFECT_END, the first silent window after it.
effect_after() {
  local at="$1"
  EFFECT_START=$(onsets 2 "$HEARD" "$at" 1e9 | head -1)
  [ -n "$EFFECT_START" ] || fail "nothing was heard after $at s"
  EFFECT_END=$(awk -v a="$EFFECT_START" -v t="$SILENT" '$1 > a && $2 < t { print $1; exit }' "$PROBE")
  [ -n "$EFFECT_END" ] || fail "the sound from $EFFECT_START s never ended"
}

# Flip at rest: the whoosh at once, then, upside down with no ceiling, a fall up to the scream.
flip_then_fall() {
  make_course boden_gerade=floor
  start_on_course
  sleep 1
  local pressed
  pressed=$(wave_now)
  hold_key "$WINDOW_ID" space 0.3
  sleep 7
  stop_game
  probe "$WINDOW" "$FLIP_BAND" "$VOICE_BAND"

  check "$(measure max 2 0 "$pressed - $WINDOW") < $SILENT" "sound before the flip key: $(measure max 2 0 "$pressed - $WINDOW")"
  effect_after "$pressed"
  local flip_start=$EFFECT_START flip_end=$EFFECT_END
  check "$flip_start <= $pressed + 1" "the flip sound came at $flip_start s, the key at $pressed s"
  check "$flip_end - $flip_start >= 0.8 && $flip_end - $flip_start <= 2.0" \
    "the flip sound lasted $flip_start..$flip_end s, the file 1.7 s"
  check "$(measure mean 5 "$flip_start" "$flip_end") > 3 * $(measure mean 7 "$flip_start" "$flip_end")" \
    "the flip sound is not the whoosh: $(measure mean 5 "$flip_start" "$flip_end") in $FLIP_BAND"

  effect_after "$flip_end"
  local scream_start=$EFFECT_START scream_end=$EFFECT_END
  # A fall from +1.9 to +40 at 0.2 a step, 63.3 steps a second, takes 3 s.
  check "$scream_start - $flip_end >= 1.5 && $scream_start - $pressed <= 6" \
    "the scream came at $scream_start s, the flip key at $pressed s"
  check "$scream_end - $scream_start >= 1.2 && $scream_end - $scream_start <= 2.4" \
    "the scream lasted $scream_start..$scream_end s, the file 2 s"
  check "$(measure mean 7 "$scream_start" "$scream_end") > 3 * $(measure mean 5 "$scream_start" "$scream_end")" \
    "the scream is not a voice: $(measure mean 7 "$scream_start" "$scream_end") in $VOICE_BAND"
  [ -z "$(onsets 2 "$HEARD" "$scream_end" 1e9)" ] || fail "a sound after the scream: $(onsets 2 "$HEARD" "$scream_end" 1e9)"
  echo "flip heard $flip_start..$flip_end s (key at $pressed s), scream $scream_start..$scream_end s"
}

# Straight into the obstacle: the engine while accelerating, then one explosion, then silence.
crash_into_obstacle() {
  make_course boden_gerade=floor boom=box
  start_on_course
  sleep 1
  local pressed
  pressed=$(wave_now)
  hold_key "$WINDOW_ID" w 3
  sleep 4
  stop_game
  probe "$WINDOW"

  check "$(measure max 2 0 "$pressed - $WINDOW") < $SILENT" "sound before the forward key: $(measure max 2 0 "$pressed - $WINDOW")"
  local bangs
  bangs=$(onsets 2 "$EXPLOSION" "$pressed" 1e9 "$ENGINE_AT_CRASH")
  [ "$(echo "$bangs" | grep -c .)" = "1" ] || fail "expected one explosion, heard them at: $bangs"
  # 4.5 units to the obstacle from rest take about 1.5 s at 0.001 a step (63.3 steps a second).
  check "$bangs - $pressed >= 0.8 && $bangs - $pressed <= 3.5" "the explosion at $bangs s, the key at $pressed s"
  check "$(measure max 2 "$pressed" "$bangs - $WINDOW") < $ENGINE_AT_CRASH" \
    "a loud sound before the crash: $(measure max 2 "$pressed" "$bangs - $WINDOW")"
  check "$(measure mean 3 "$bangs" "$bangs + 0.5") < 200" "the explosion is not low: $(measure mean 3 "$bangs" "$bangs + 0.5") Hz"
  # The file lasts 3.5 s and the engine was paused by the crash: nothing after it, key held or not.
  local quiet
  quiet=$(calc "$bangs + 3.6")
  check "$(measure max 2 "$quiet" 1e9) < $SILENT" "sound after the explosion: $(measure max 2 "$quiet" 1e9)"
  check "$(measure count 2 "$quiet" 1e9) >= 10" "the recording ends too soon after the explosion"
  echo "explosion heard at $bangs s (key at $pressed s)"
}

# A pad of floor with the finish sheet over all of it: W and D held from the start, and the scooter
# spirals outwards round the pad's middle; each time it has gone far enough round, it is in the gate, and
# the second such pass ends the race with one chime and its echoes. Before the keys nothing sounds, then
# only the engine, which the finish silences.
finish_the_race() {
  make_course boden_gerade=pad boden_kurve_klein=pad boden_kurve_gross=pad boden_uebergang=pad finish=gate
  start_on_course
  sleep 1
  local pressed finished lap total
  pressed=$(wave_now)
  # Both keys at once: the spiral's shape depends on neither the frame rate nor when a key was seen.
  xdotool keydown --window "$WINDOW_ID" w d
  wait_output "Total time: "
  finished=$(wave_now)
  xdotool keyup --window "$WINDOW_ID" w d
  sleep 6
  stop_game
  probe "$WINDOW" "$CHIME_BAND"
  # The first pass counts after about half a round; the race ends one later, past the lap sign's seconds.
  lap=$(awk -F '[: ]' '/^Lap Time: / { print $4 * 60 + $5 + $6 / 100 }' "$WORK/out.txt")
  total=$(awk -F '[: ]' '/^Total time: / { print $4 * 60 + $5 + $6 / 100 }' "$WORK/out.txt")
  [ -n "$lap" ] || fail "no lap: $(cat "$WORK/out.txt")"
  check "$lap >= 1 && $total - $lap >= 3" "a lap at $lap s and the race ended at $total s: $(cat "$WORK/out.txt")"

  check "$(measure max 2 "$RACE_START" "$pressed - $WINDOW") < $SILENT" \
    "sound before the keys: $(measure max 2 "$RACE_START" "$pressed - $WINDOW")"
  # The chime begins on its C6 at the finish, where the engine stops, and ends in silence. The engine
  # sounds near 120 Hz, with less than 0.01 of it in the chime's band.
  EFFECT_START=$(awk -v a="$pressed" '$1 >= a && $3 >= 1030 && $3 <= 1060 && $5 > 0.05 { print $1; exit }' "$PROBE")
  [ -n "$EFFECT_START" ] || fail "no chime after the keys at $pressed s"
  EFFECT_END=$(awk -v a="$EFFECT_START" -v t="$SILENT" '$1 > a && $2 < t { print $1; exit }' "$PROBE")
  [ -n "$EFFECT_END" ] || fail "the sound from $EFFECT_START s never ended"
  check "$EFFECT_START >= $pressed + 3 && $EFFECT_START <= $finished + 0.5" \
    "the chime at $EFFECT_START s, the keys at $pressed s, the race ended by $finished s"
  check "$(measure min 2 "$pressed + 1" "$EFFECT_START - $WINDOW") > $SILENT" "the engine fell silent before the finish"
  check "$EFFECT_END - $EFFECT_START >= 3 && $EFFECT_END - $EFFECT_START <= 5" \
    "the chime lasted $EFFECT_START..$EFFECT_END s, the file 4.5 s"
  local high
  high=$(awk -v a="$EFFECT_START" '$1 >= a + 0.5 && $1 < a + 1.5 && $4 >= 2075 && $4 <= 2110' "$PROBE" | wc -l)
  [ "$high" -ge 10 ] || fail "not the chime from C6 up to C7: $(head -40 "$PROBE")"
  [ -z "$(onsets 2 "$HEARD" "$EFFECT_END" 1e9)" ] || fail "a sound after the chime: $(onsets 2 "$HEARD" "$EFFECT_END" 1e9)"
  echo "finish chime heard $EFFECT_START..$EFFECT_END s (keys at $pressed s, race ended by $finished s; lap $lap s, total $total s)"
}

flip_then_fall
crash_into_obstacle
finish_the_race
echo "sound effects: ok"
