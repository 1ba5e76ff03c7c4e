#!/usr/bin/env bash
# The app as a user installs it: `cmake --install` into a temporary prefix
# holds the executable, its PDF helper, the icons, the desktop entry and the
# AppStream metadata; the desktop's validators accept the entry and the
# metadata; and the installed executable, moved to another prefix, starts in
# demo mode and paints its listed sessions with the build folder out of reach.
#   installed_tree.sh <build folder> <app id>
set -euo pipefail
build="$1"
id="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/usr" >/dev/null

prefix="$work/usr"
[ -x "$prefix/bin/halvery" ] || fail "bin/halvery missing"
helper="$(find "$prefix/lib" -name halvery-pdf-helper -type f -print -quit 2>/dev/null || true)"
[ -n "$helper" ] && [ -x "$helper" ] || fail "the PDF helper is not installed under lib/"
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$desktop" ] || fail "share/applications/$id.desktop missing"
[ -f "$metainfo" ] || fail "share/metainfo/$id.metainfo.xml missing"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "the scalable icon is missing"
for size in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -f "$png" ]; then
    fail "${size}x${size} icon missing"
    continue
  fi
  # Width and height from the PNG's header.
  dims="$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')"
  [ "$dims" = "${size}x${size}" ] || fail "${size}x${size} icon is $dims"
done

if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refused the entry"
  grep -qx "Icon=$id" "$desktop" || fail "the entry does not name the icon $id"
  grep -qx "MimeType=x-scheme-handler/halvery;" "$desktop" || fail "the entry does not handle halvery:// links"
fi
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metadata"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the metadata does not launch $id.desktop"
fi

# What a Debian user reads beside it: the copyright file, the changelogs, a
# README that names what the app needs, and the manual page.
doc="$prefix/share/doc/halvery"
for f in copyright README changelog.Debian.gz changelog.gz; do
  [ -f "$doc/$f" ] || fail "share/doc/halvery/$f missing"
done
[ -f "$doc/copyright" ] && ! grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" \
  && fail "the copyright file is not in the machine-readable format"
[ -f "$doc/README" ] && ! grep -q -- '--demo' "$doc/README" && fail "the README does not say how to see the app without a server"
for gz in "$doc/changelog.Debian.gz" "$doc/changelog.gz"; do
  [ -f "$gz" ] && ! gzip -t "$gz" && fail "$(basename "$gz") is not gzip"
done
[ -f "$doc/changelog.Debian.gz" ] && ! zcat "$doc/changelog.Debian.gz" | head -1 | grep -q '^halvery ([0-9.]*-[0-9]*) ' \
  && fail "changelog.Debian names no Debian revision"
man="$prefix/share/man/man1/halvery.1.gz"
if [ -f "$man" ]; then
  page="$(zcat "$man")"
  for word in '.SH SYNOPSIS' 'demo' 'halvery://session/' '.SH FILES' '.SH ENVIRONMENT'; do
    grep -qF -- "$word" <<<"$page" || fail "the manual page lacks '$word'"
  done
  grep -q '@' <<<"$page" && fail "the manual page has an unreplaced @placeholder@"
else
  fail "share/man/man1/halvery.1.gz missing"
fi
version="$("$prefix/bin/halvery" --version 2>&1)" || fail "halvery --version ended with $?"
[[ "$version" =~ ^Halvery\ [0-9] ]] || fail "halvery --version printed '$version'"

# Nothing installed looks for libraries in the build or source folders.
for binary in "$prefix/bin/halvery" $helper; do
  paths="$(readelf -d "$binary" | grep -E 'RUNPATH|RPATH' || true)"
  case "$paths" in
    *"$build"*|*"$(dirname "$build")"*) fail "$(basename "$binary") looks for libraries in the build: $paths" ;;
  esac
done

# Moved to another prefix, with a home and runtime folder of its own, and
# the build folder hidden behind an empty one where this user may make a
# mount namespace of its own.
mv "$work/usr" "$work/moved"
prefix="$work/moved"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
run=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
  XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=offscreen HALVERY_EXIT_AFTER_FIRST_PAINT=1)
[ -n "${FONTCONFIG_FILE:-}" ] && run+=(FONTCONFIG_FILE="$FONTCONFIG_FILE")
run+=("$prefix/bin/halvery" --demo)
if unshare --user --map-root-user --mount true 2>/dev/null; then
  output="$(timeout 60 unshare --user --map-root-user --mount bash -c \
    'mount -t tmpfs none "$0" && exec "$@"' "$build" "${run[@]}" 2>"$work/stderr")" || status=$?
else
  echo "note: no mount namespace for this user; the build folder stays where it is"
  output="$(timeout 60 "${run[@]}" 2>"$work/stderr")" || status=$?
fi
status="${status:-0}"
[ "$status" = 0 ] || { fail "the installed app ended with $status"; cat "$work/stderr"; }
case "$output" in
  *listed-rows=[1-9]*) ;;
  *) fail "the installed app painted no listed session: '$output'"; cat "$work/stderr" ;;
esac

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "installed app: $output"
echo "installed tree: all checks passed"
