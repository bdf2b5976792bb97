#!/bin/sh
# Stands in for scripts/gen_translation_bin.py in the test of the translation.bin check, which
# runs it as "$INTERPRETER fake_generator.sh --output PATH". FAKE_GENERATOR_MODE says what it
# does; FAKE_GENERATOR_COMMITTED names the committed file.
[ "$1" = --output ] || { echo "usage: fake_generator.sh --output PATH" >&2; exit 2; }
output=$2
committed=$FAKE_GENERATOR_COMMITTED
case $FAKE_GENERATOR_MODE in
  same)
    cp "$committed" "$output" && cp "$committed.source" "$output.source" ;;
  changed)
    printf 'not the committed table' >"$output" && cp "$committed.source" "$output.source" ;;
  other_data)
    printf 'made from other data' >"$output" &&
      echo "Unihan readings of Unicode 0.0.0" >"$output.source" ;;
  fails)
    echo "the generator broke before writing anything" >&2
    exit 1 ;;
  killed)
    kill -SEGV $$ ;;
  no_record)
    printf 'a table without its source record' >"$output" ;;
  *)
    echo "unknown mode $FAKE_GENERATOR_MODE" >&2
    exit 2 ;;
esac
