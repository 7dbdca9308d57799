#!/usr/bin/env bash
# Stages `cmake --install` of the build tree into a temporary DESTDIR and checks what a desktop
# needs from it: exactly the expected files, a valid desktop entry and AppStream metainfo, icons
# of the size their folder names, and an uninstall that takes every file away again.
# Usage: install_tree_test.sh BUILD_DIR EXPECTED_FILES
set -euo pipefail
build=$1 expected=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Installing the one (unnamed) component keeps the test's manifest apart from install_manifest.txt.
manifest="$build/install_manifest_Unspecified.txt"
for prefix in /usr /opt/cashlark-test; do
  DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
  root="$stage$prefix"

  diff -u <(sed "s|^|$prefix/|" "$expected" | sort) \
          <(cd "$stage" && find . -type f -o -type l | sed 's|^\.||' | sort) \
    || fail "installed files under $prefix differ from $expected (- expected, + installed)"
  [[ -x "$root/bin/cashlark" ]] || fail "bin/cashlark is not executable"

  # Hints count too: desktop-file-validate passes with them, yet a menu may then misplace the entry.
  hints=$(desktop-file-validate "$root/share/applications/app.cashlark.Cashlark.desktop" 2>&1) \
    && [[ -z "$hints" ]] || fail "desktop-file-validate: $hints"
  appstreamcli validate --no-net --strict --explain "$root/share/metainfo/app.cashlark.Cashlark.metainfo.xml" \
    || fail "appstreamcli validate"
  # The tree as a whole: the metainfo's launchable must name the installed desktop entry.
  appstreamcli validate-tree --no-net --strict --explain "$root" || fail "appstreamcli validate-tree"

  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  for png in "$root"/share/icons/hicolor/*/apps/app.cashlark.Cashlark.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [[ "${w}x${h}" == "$size" ]] || fail "$png is ${w}x${h}, not $size"
  done

  DESTDIR="$stage" cmake -DMANIFEST="$manifest" -P "$(dirname "$0")/../../cmake/uninstall.cmake" >/dev/null
  left=$(cd "$stage" && find . -type f -o -type l)
  [[ -z "$left" ]] || fail "uninstall left files behind: $left"
  rm -rf "${stage:?}"/*
done
echo "install tree: $(wc -l < "$expected") files, desktop entry and metainfo valid, uninstall complete"
