#!/usr/bin/env bash
# Guards the music of the real game: it plays from start-up at volume 0.4, F11 mutes and unmutes it
# (on the key's release) by its volume alone, so it goes on where it was rather than starting over,
# and with "music 0" in the configuration it plays silently from the start and F11 brings it in.
# A music started paused, restarted by F11, played at full volume, or a switch that works on the
# press or not at all would each be heard here.
#
# What is heard is compared with the music file itself (wavprobe decodes it with the game's decoder):
# window by window the recording must be the file scaled by one gain and delayed by the moment the
# game started it, a fraction of a second after it opened the device.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_lib.sh"

SILENT=0.001
STEP=0.01   # seconds per measured window: the delay is found to this
BLOCK=0.25  # seconds over which loudness is compared
MUSIC_FILE="$DATA_DIR/sounds/never_ever_land.ogg"
MUSIC_GAIN=0.4
MAX_DELAY=3  # seconds from opening the device to starting the music (it is decoded first), at most
PLACE_TOLERANCE=0.03  # seconds two delay estimates of the same music may differ by
MISFIT=0.25  # rms of the recording minus the scaled file, relative to the recording's

"$WAVPROBE" --loudness "$MUSIC_FILE" "$STEP" | grep -v '^#' > "$WORK/music.txt"
MUSIC_SECONDS=$("$WAVPROBE" --loudness "$MUSIC_FILE" 10 | awk '/^# rate/ { print $5 }')

# start_with MUSIC: the shipped game, music switch as given, playing into the wave file.
start_with() {
  rm -rf "${WORK:?}/bin" "${WORK:?}/Harrowquill2"
  make_game_folder "$(shipped_config | sed "s/width 800 height 600/width 400 height 300/; s/music 1/music $1/")"
  use_wave_output
  start_game
  WINDOW_ID=$(wait_window)
  wait_output "---NEW RACE---"
}

# F11 held for 0.8 s; the switch acts on the release. PRESSED and RELEASED: recording times.
toggle_music() {
  PRESSED=$(wave_now)
  hold_key "$WINDOW_ID" F11 0.8
  RELEASED=$(wave_now)
}

# fit_music FROM TO ...: over the recording's stretches given (expressions for calc) (seconds of $PROBE, made with
# STEP-second windows), finds the delay, from 0 to MAX_DELAY in steps of STEP, at which the music
# file's loudness follows the recording's best, block by block of BLOCK seconds. Prints "delay gain
# misfit": the gain is the ratio of their loudness over the stretches, the misfit the rms of the
# difference between recording and scaled file relative to the recording's, both at that delay.
fit_music() {
  local spans="" bound
  for bound in "$@"; do spans="$spans $(calc "$bound")"; done
  awk -v step="$STEP" -v block="$BLOCK" -v maxd="$MAX_DELAY" -v spans="$spans" '
    BEGIN { n = split(spans, s, " "); per = int(block / step + 0.5) }
    NR == FNR { music[FNR - 1] = $2 * $2; windows = FNR; next }
    { rec[FNR - 1] = $2 * $2; recorded = FNR }
    END {
      best = -1
      for (d = 0; d <= maxd / step; d++) {
        sxy = sxx = syy = 0
        for (i = 1; i < n; i += 2)
          for (k = int(s[i] / step + 0.999); (k + per) * step <= s[i + 1] && k + per <= recorded; k += per) {
            if (k - d < 0) continue
            x = y = 0
            for (j = 0; j < per; j++) { x += music[(k - d + j) % windows]; y += rec[k + j] }
            x = sqrt(x / per); y = sqrt(y / per)
            sxy += x * y; sxx += x * x; syy += y * y
          }
        if (sxx == 0 || syy == 0) continue
        g = sxy / sxx
        err = sqrt((syy - 2 * g * sxy + g * g * sxx) / syy)
        if (best < 0 || err < best) { best = err; bd = d * step; bg = sqrt(syy / sxx) }
      }
      printf "%.2f %.4f %.3f\n", bd, bg, best
    }' "$WORK/music.txt" "$PROBE"
}

# check_fit "DELAY GAIN MISFIT" WHAT: the recording is the music file at 0.4, delayed as found.
check_fit() {
  local delay gain misfit
  read -r delay gain misfit <<< "$1"
  check "$misfit < $MISFIT" "$2 does not follow the music file: misfit $misfit at best (delay $delay s)"
  check "$gain >= 0.95 * $MUSIC_GAIN && $gain <= 1.05 * $MUSIC_GAIN" "$2 plays at volume $gain, not $MUSIC_GAIN"
}

# Music on: heard from its start at 0.4, on through the F11 press, gone from its release, and back
# after F11 again where it would have been anyway.
music_on_then_muted() {
  start_with 1
  # Long enough that the stretch before F11 holds seconds of music, however late decoding let it start.
  sleep 5
  toggle_music
  local mute_press=$PRESSED mute=$RELEASED
  sleep 2.5
  toggle_music
  local unmute=$RELEASED
  sleep 3
  close_and_wait "$WINDOW_ID"
  [ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE after closing the window"
  probe --loudness "$STEP"

  local start fit before after
  start=$(onsets 2 "$SILENT" 0 1e9 | head -1)
  check "$start <= $MAX_DELAY" "the music began at $start s of the recording"
  before=$(fit_music 0 "$mute_press + 0.6")
  check_fit "$before" "the music from start-up"
  # On a busy machine the first thing heard may be a stray click before the music: the music must start
  # with or after the first sound, and within the start-up delay.
  check "$(echo "$before" | cut -d' ' -f1) >= $start - 0.03 && $(echo "$before" | cut -d' ' -f1) <= $MAX_DELAY" \
    "the music was heard from $start s but matches the file from $(echo "$before" | cut -d' ' -f1) s"
  check "$(measure mean 2 "$mute_press + 0.2" "$mute - 0.1") > 5 * $SILENT" \
    "the music stopped while F11 was still held ($mute_press..$mute s)"
  check "$(measure max 2 "$mute + 0.5" "$unmute - 0.9") < $SILENT" \
    "the music went on after F11 (released at $mute s): $(measure max 2 "$mute + 0.5" "$unmute - 0.9")"
  after=$(fit_music "$unmute + 0.5" 1e9)
  check_fit "$after" "the music after F11 twice"
  # Loudness over 3 s of music fixes the delay to a few windows only; music that restarted or paused
  # while muted would be seconds away.
  check "$(echo "$after" | cut -d' ' -f1) - $(echo "$before" | cut -d' ' -f1) <= $PLACE_TOLERANCE && \
    $(echo "$before" | cut -d' ' -f1) - $(echo "$after" | cut -d' ' -f1) <= $PLACE_TOLERANCE" \
    "the music came back at another place: delay $(echo "$after" | cut -d' ' -f1) s, before $(echo "$before" | cut -d' ' -f1) s"
  echo "music on: from $start s, delay gain misfit $before; muted $mute..$unmute s; after: $after"
}

# "music 0": silent from start-up, though playing, so that F11 brings it in where it has got to.
music_off_then_on() {
  start_with 0
  # Late enough that a music started by F11 could not pass for one started with the game.
  while awk "BEGIN { exit !($(wave_now) < $MAX_DELAY + 2) }"; do sleep 0.2; done
  toggle_music
  local unmute=$RELEASED unmute_press=$PRESSED
  sleep 5
  close_and_wait "$WINDOW_ID"
  [ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE after closing the window"
  probe --loudness "$STEP"

  check "$(measure max 2 0 "$unmute_press") < $SILENT" \
    "sound with the music off before F11: $(measure max 2 0 "$unmute_press")"
  local after
  after=$(fit_music "$unmute + 0.5" 1e9)
  check_fit "$after" "the music after F11"
  echo "music off: silent until F11 at $unmute s; then delay gain misfit $after"
}

music_on_then_muted
music_off_then_on
echo "sound music: ok"
