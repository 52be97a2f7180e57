#!/bin/sh
# scripts/user-desktop-entry: writes a valid entry and the icon for a build where none is installed,
# quoting any binary path so that it starts that binary; keeps an entry it did not write; writes
# nothing where one is installed system-wide.
set -eu
script="$(dirname "$0")/../../scripts/user-desktop-entry"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=com.halvoric.vemtotracking
odd="$work/a dir \$HOME \`x\` \"q\" back\\slash"
mkdir -p "$odd" "$work/system" "$work/home"
touch "$odd/orvalune"
chmod +x "$odd/orvalune"
export XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$work/system"
entry="$work/home/applications/$id.desktop"

fail() { printf 'user-desktop-entry: %s\n' "$*" >&2; exit 1; }

"$script" "$odd/orvalune" 2>/dev/null
[ -f "$entry" ] || fail "no entry written"
[ -f "$work/home/icons/hicolor/scalable/apps/$id.svg" ] || fail "no icon written"
desktop-file-validate "$entry" || fail "the written entry is not valid"
grep -qx "StartupWMClass=$id" "$entry" || fail "no StartupWMClass"
grep -qx "Icon=$id" "$entry" || fail "no Icon"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
# Each of \ " ` $ behind a backslash, then every backslash doubled for the entry's string.
expected='"'"$work"'/a dir \\$HOME \\`x\\` \\"q\\" back\\\\slash/orvalune"'
[ "$exec_line" = "$expected" ] || fail "Exec is $exec_line, not $expected"

# An entry it wrote is written again for a moved build; an entry of the user's own is kept.
"$script" "$work/home/../home/../system/../../$(basename "$work")/a dir \$HOME \`x\` \"q\" back\\slash/orvalune" 2>/dev/null
grep -q '^# Written by' "$entry" || fail "the marker went"
printf '[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n' >"$entry"
"$script" "$odd/orvalune" 2>/dev/null
grep -qx "Name=Mine" "$entry" || fail "the user's own entry was replaced"

# A path no launcher could start: nothing written.
rm "$entry"
mkdir -p "$work/100%"
"$script" "$work/100%" 2>/dev/null
[ ! -e "$entry" ] || fail "an entry was written for a path with a %"

# Installed for all users: nothing written for the user.
rm -rf "$work/home"
mkdir -p "$work/system/applications"
cp "$(dirname "$0")/../../data/$id.desktop" "$work/system/applications/"
"$script" "$odd/orvalune" 2>/dev/null
[ ! -e "$entry" ] || fail "an entry was written beside an installed one"
echo ok
