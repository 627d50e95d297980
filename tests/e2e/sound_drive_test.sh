#!/usr/bin/env bash
# Guards the engine and brake sounds of the real game on the shipped course, as the player hears them:
# silence until the first acceleration (the engine starts paused, the brake at rest stays paused),
# an engine whose pitch and loudness rise with the speed while W is held and hold while coasting, and
# a brake squeal that comes in when braking from speed and goes when the scooter stands, though the
# key is still held, and silence again after a new race. A playback speed that does not reach the mixer, a brake sound resumed at rest or
# never paused, or an engine that restarts or stops by itself would each be heard here.
#
# The music is off, so only the scooter sounds. Engine pitch: the engine file's strongest line is at
# 60 Hz and moves with the playback speed, speed x 3 + 1; the speed grows by 0.001 a step, 63.3 steps
# a second, whatever the frame rate. The brake squeal sits at 2.6 kHz, far above the engine's lines.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_lib.sh"

SILENT=0.001
HEARD=0.005
WINDOW=0.25
ENGINE_BAND=50:300
BRAKE_BAND=2400:2800
ENGINE_HZ=60
SPEED_PER_SECOND=0.063291
BRAKE_AMP=0.01    # the squeal at volume 0.5 measures about 0.025
NO_BRAKE_AMP=0.004

rm -rf "${WORK:?}/bin" "${WORK:?}/Harrowquill2"
make_game_folder "$(shipped_config | sed 's/width 800 height 600/width 400 height 300/; s/music 1/music 0/')"
use_wave_output
start_game
window=$(wait_window)
wait_output "---NEW RACE---"
sleep 1

# At rest: brake, then accelerate for 3 s, coast, brake to a stand and keep the key held a while
# longer: about 40 units, well inside the opening straight.
rest_brake=$(wave_now)
hold_key "$window" s 1.5
accel_start=$(wave_now)
hold_key "$window" w 3
accel_end=$(wave_now)
sleep 1.2
brake_start=$(wave_now)
hold_key "$window" s 3
brake_end=$(wave_now)
sleep 0.5
# A new race pauses the engine again until the next acceleration.
hold_key "$window" r 0.4
new_race=$(wave_now)
sleep 1.5
close_and_wait "$window"
[ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE after closing the window"
[ "$(grep -c -- '---NEW RACE---' "$WORK/out.txt")" = 2 ] || fail "R started no new race: $(cat "$WORK/out.txt")"

probe "$WINDOW" "$ENGINE_BAND" "$BRAKE_BAND"
# Columns: 1 time, 2 rms, 3 hz, 4 engine hz, 5 its amplitude, 6 brake hz, 7 its amplitude.

# Silence before the first acceleration, the brake key at rest included.
check "$(measure max 2 0 "$accel_start - $WINDOW") < $SILENT" \
  "sound before the first acceleration (rest brake at $rest_brake s): $(measure max 2 0 "$accel_start - $WINDOW")"

# The engine comes in with the key.
engine_on=$(onsets 2 "$HEARD" "$accel_start" 1e9 | head -1)
[ -n "$engine_on" ] || fail "no engine after the forward key at $accel_start s"
check "$engine_on <= $accel_start + 1" "the engine came at $engine_on s, the key at $accel_start s"

# Pitch and loudness rise while the key is held: the pitch from about 60 Hz at 60 x 3 x 0.0633 =
# 11.4 Hz a second, whatever the frame rate (key and frame latencies do not change the slope).
first=$(calc "$engine_on + $WINDOW")
last=$(calc "$accel_end - 2 * $WINDOW")  # windows starting before this end before the key's release
f0=$(measure mean 4 "$first" "$first + $WINDOW")
f1=$(measure mean 4 "$last - $WINDOW" "$last")
slope=$(awk -v a="$first" -v b="$last" '$1 >= a && $1 < b {
    n++; sx += $1; sy += $4; sxx += $1 * $1; sxy += $1 * $4 }
  END { print (n * sxy - sx * sy) / (n * sxx - sx * sx) }' "$PROBE")
expected=$(calc "$ENGINE_HZ * 3 * $SPEED_PER_SECOND")
check "$f0 >= 0.9 * $ENGINE_HZ && $f0 <= 1.3 * $ENGINE_HZ" "the engine starts at $f0 Hz, the file at $ENGINE_HZ Hz"
check "$slope >= 0.8 * $expected && $slope <= 1.2 * $expected" \
  "the engine's pitch rose by $slope Hz a second, expected $expected Hz (from $f0 to $f1 Hz)"
falls=$(awk -v a="$first" -v b="$last" '$1 >= a && $1 < b { if (n++ && $4 < prev - 6) print $1 ": " prev " -> " $4; prev = $4 }' "$PROBE")
[ -z "$falls" ] || fail "the engine's pitch fell while accelerating: $falls"
loud0=$(measure mean 2 "$first" "$first + $WINDOW")
loud1=$(measure mean 2 "$last - $WINDOW" "$last")
# The volume is speed + 0.2, and the pitch says the speed: the loudness grows by the ratio of the
# volumes at the two measured pitches, however late the key reached the game.
gain=$(calc "(($f1 / $ENGINE_HZ - 1) / 3 + 0.2) / (($f0 / $ENGINE_HZ - 1) / 3 + 0.2)")
check "$loud1 > 0.8 * $gain * $loud0 && $loud1 < 1.25 * $gain * $loud0" \
  "the engine's loudness went from rms $loud0 to $loud1, its pitch says it should grow $gain times"
check "$gain > 1.2" "the engine hardly sped up: $f0 Hz -> $f1 Hz"
check "$(measure max 7 "$accel_start" "$brake_start - $WINDOW") < $NO_BRAKE_AMP" \
  "the brake squealed before braking: $(measure max 7 "$accel_start" "$brake_start - $WINDOW")"

# Coasting keeps the last pitch: steady, where the acceleration left it.
coast=$(calc "$accel_end + $WINDOW")
fc=$(measure mean 4 "$coast" "$brake_start - $WINDOW")
spread=$(calc "$(measure max 4 "$coast" "$brake_start - $WINDOW") - $(measure min 4 "$coast" "$brake_start - $WINDOW")")
check "$fc >= $f1 - 3 && $fc <= 1.12 * $f1 && $spread <= 5" \
  "coasting at $fc Hz (spread $spread Hz) after $f1 Hz at the end of the acceleration"

# Braking from speed: the squeal from the key on until the scooter stands (speed / 0.004 steps,
# about 1 s here), then none while the key is still held; the engine slows down and quietens.
squeal=$(onsets 7 "$BRAKE_AMP" "$brake_start" 1e9 | head -1)
[ -n "$squeal" ] || fail "no brake squeal after the brake key at $brake_start s: $(measure max 7 "$brake_start" 1e9)"
check "$squeal <= $brake_start + 1" "the squeal came at $squeal s, the brake key at $brake_start s"
stand=$(calc "$brake_start + 2")
check "$(measure max 7 "$stand" "$brake_end") < $NO_BRAKE_AMP" \
  "the squeal went on at a stand with the key held: $(measure max 7 "$stand" "$brake_end")"
check "$(measure max 4 "$stand" "$brake_end") < 0.8 * $f1" "the engine's pitch did not fall when braking"
check "$(measure min 2 "$stand" "$brake_end") > $HEARD" "the engine stopped at a stand; it idles on"
check "$(measure max 2 "$stand" "$brake_end") < 0.7 * $loud1" \
  "the engine did not quieten when braking"
check "$(measure max 2 "$new_race + 2 * $WINDOW" 1e9) < $SILENT" \
  "the engine went on after the new race (R released at $new_race s): $(measure max 2 "$new_race + 2 * $WINDOW" 1e9)"
check "$(measure count 2 "$new_race + 2 * $WINDOW" 1e9) >= 3" "the recording ends too soon after the new race"
echo "engine from $f0 Hz to $f1 Hz, rising $slope Hz/s (expected $expected), rms $loud0 -> $loud1" \
  "(expected x $gain), coasting $fc Hz;" \
  "squeal from $squeal s (brake key at $brake_start s), gone at a stand"
echo "sound drive: ok"
