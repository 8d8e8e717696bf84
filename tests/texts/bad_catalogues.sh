#!/bin/sh
# pocompile refuses a catalogue the game could not show whole: exit code 1 and a message naming
# the entry; a good catalogue gives its table.
# Usage: bad_catalogues.sh POCOMPILE
# SPDX-License-Identifier: GPL-2.0-or-later
pocompile=$1
work=$(mktemp -d /tmp/brunolt-bad-catalogues-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
# case MESSAGE ENTRY-LINES...: a catalogue of the entry is refused with MESSAGE in the report.
case_() {
    message=$1
    shift
    printf '%s\n' "$@" >"$work/xx.po"
    printf 'Say("Linea");\n' >"$work/game.cpp"
    "$pocompile" "$work/out.cpp" "$work/xx.po" -- "$work/game.cpp" 2>"$work/err"
    code=$?
    if [ $code -ne 1 ] || ! grep -qF "$message" "$work/err"; then
        echo "FAILED: $* -> exit $code"
        cat "$work/err"
        failed=1
    fi
}
case_ 'xx.po:1: "Linea": has the character €' 'msgid "Linea"' 'msgstr "Line€"'
case_ 'xx.po:1: "Linea": is not translated' 'msgid "Linea"' 'msgstr ""'
case_ 'xx.po:2: "Linea": is marked fuzzy' '#, fuzzy' 'msgid "Linea"' 'msgstr "Line"'
case_ 'xx.po:2: "Linea": is wider than its original (6 columns, not 5)' '#, same-width' \
    'msgid "Linea"' 'msgstr "Lines!"'
case_ 'xx.po:1: "call.x": does not have the placeholders' 'msgctxt "call.x"' \
    'msgid "{a} e {b}"' 'msgstr "{a} and {c}"' '' 'msgid "Linea"' 'msgstr "Line"'
case_ "game.cpp: Say(\"Linea\") has no entry in $work/xx.po" 'msgid "Lineo"' 'msgstr "Line"'
printf 'Say("Linea"); SayId(id);\n' >"$work/game.cpp"
printf 'msgid "Linea"\nmsgstr "Line"\n' >"$work/xx.po"
if "$pocompile" "$work/out.cpp" "$work/xx.po" -- "$work/game.cpp" 2>"$work/err" ||
    ! grep -qF 'game.cpp: SayId(...) takes a literal text' "$work/err"; then
    echo "FAILED: a text the build cannot check"
    failed=1
fi
printf 'Say("Linea");\n' >"$work/game.cpp"
# A good one: the padded text in code page 437, octal escapes for the bytes above 127.
printf '#, same-width\nmsgid "Linea"\nmsgstr "Liné"\n' >"$work/xx.po"
if ! "$pocompile" "$work/out.cpp" "$work/xx.po" -- "$work/game.cpp" ||
    ! grep -qF '{"", "Linea", "Lin\202 "}' "$work/out.cpp"; then
    echo "FAILED: a good catalogue"
    cat "$work/out.cpp"
    failed=1
fi
exit $failed
