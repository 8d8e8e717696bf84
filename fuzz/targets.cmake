# The fuzz targets: NAME:LIBRARY[:LIBRARY...], built from fuzz/NAME_fuzz.cpp, seeds in
# fuzz/corpus/NAME; brunolt_headless where the target plays on the virtual mixer.
# SPDX-License-Identifier: GPL-2.0-or-later
set(BRUNOLT_FUZZ_TARGETS
  picture:brunolt_game
  number_text:brunolt_value
  music_macro:brunolt_value:brunolt_headless
  input_field:brunolt_value
  high_scores:brunolt_game:brunolt_headless
  replay_script:brunolt_replay)
