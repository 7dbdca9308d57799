#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and checks it: exactly the
# expected files under /usr, and Depends naming the package of every library the executable links
# (computed by dpkg-shlibdeps, so never a -dev package).
# Usage: debian_package_test.sh BUILD_DIR EXPECTED_FILES
set -euo pipefail
build=$1 expected=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log" >&2; fail "cpack"; }
debs=("$out"/cashlark_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one cashlark_*.deb, found: ${debs[*]}"
deb=${debs[0]}
[[ "$(basename "$deb")" == "cashlark_$(dpkg-deb -f "$deb" Version)_$(dpkg --print-architecture).deb" ]] \
  || fail "unexpected file name $(basename "$deb")"

# Files: exactly the expected ones; directories: only those that hold them.
listing=$(dpkg-deb -c "$deb")
diff -u <(sed 's|^|/usr/|' "$expected" | sort) \
        <(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sed 's|^\.||' | sort) \
  || fail "package files differ from $expected (- expected, + packaged)"
while read -r dir; do
  grep -q "^${dir#/usr/}" "$expected" || [[ "$dir" == / || "$dir" == /usr/ ]] \
    || fail "package holds the directory $dir, which none of the expected files is in"
done < <(awk '$1 ~ /^d/ {print $6}' <<<"$listing" | sed 's|^\.||')

# Depends: every library the packaged executable links must come from a package it names.
depends=$(dpkg-deb -f "$deb" Depends)
[[ -n "$depends" ]] || fail "no Depends field"
[[ "$depends" != *-dev* ]] || fail "Depends names a -dev package: $depends"
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$')
dpkg-deb -x "$deb" "$out/root"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
needed=$(objdump -p "$out/root/usr/bin/cashlark" | awk '$1 == "NEEDED" {print $2}')
[[ -n "$needed" ]] || fail "the packaged executable links no libraries?"
for soname in $needed; do
  owner=$(dpkg-query -S "*/$multiarch/$soname" 2>/dev/null | head -1 | cut -d: -f1) \
    || true
  [[ -n "$owner" ]] || fail "no installed package provides $soname"
  grep -qx "$owner" <<<"$depends_names" || fail "$soname comes from $owner, which Depends does not name: $depends"
done
echo "package $(basename "$deb"): $(wc -l < "$expected") files; Depends: $depends"
