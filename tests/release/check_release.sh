#!/usr/bin/env bash
# Tries the release archives of tools/release.sh as an integrator would, each unpacked into an
# empty folder:
#  - each Windows zip holds what a Windows host needs; its examples/minimal_host.c, built with
#    mingw-w64 against its header, runs under Wine against its DLL; tests/release/linked_host.c,
#    linked through each of its import libraries (.dll.a and .lib), runs beside its DLL and reads
#    the DLL's version resource, which must be VERSION;
#  - the .deb, unpacked with dpkg -x into a fresh root, and the .tar.gz each hold the module, the
#    header, the CMake package and pkg-config files and the docs; the examples/minimal_host.c of
#    their docs, built with pkg-config against them, runs against their module.
# Usage: tests/release/check_release.sh DIST VERSION
set -euo pipefail
dist=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/pt-release.XXXXXX)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

fail() {
  echo "release check: $*" >&2
  exit 1
}
# expect TEXT LINE WHAT: TEXT has LINE as a whole line.
expect() {
  grep -qxF -- "$2" <<<"$1" || fail "$3 did not say \"$2\":"$'\n'"$1"
}
# The example's run: the module started, a blank filled and saved, the module stopped.
check_example() {
  local out
  out=$(tr -d '\r' <<<"$1")
  expect "$out" "module started: blank type 3" "$2"
  expect "$out" "talk duration: 95 s" "$2"
  grep -q "^module stopped after " <<<"$out" || fail "$2 did not stop the module:"$'\n'"$out"
}

# ---- Windows: one Wine prefix for both zips ----
# The prefix made to the end before the server is kept (tools/windows.sh test tells why).
mkdir "$WINEPREFIX"
(wineboot -i >/dev/null 2>&1 </dev/null || true) 2>/dev/null
wineserver -p >/dev/null 2>&1 </dev/null || true
for bits in 32 64; do
  if [ "$bits" = 32 ]; then arch=i686; else arch=x86_64; fi
  cc=$arch-w64-mingw32-gcc-posix
  name=pt_Incoming-$version-win$bits
  [ -f "$dist/$name.zip" ] || fail "no $dist/$name.zip"
  mkdir "$work/win$bits"
  (cd "$work/win$bits" && cmake -E tar xf "$dist/$name.zip")
  top=$work/win$bits/$name
  for f in pt_Incoming.dll pt_Incoming.def libpt_Incoming.dll.a pt_Incoming.lib \
    include/pt_module.h docs/protocol.md docs/host-guide.md examples/minimal_host.c \
    examples/order_host.c examples/win32/dlfcn.c examples/win32/dlfcn.h lang/English.lng \
    templates/Incoming.fmt README.txt; do
    [ -f "$top/$f" ] || fail "$name.zip has no $f"
  done

  out=$work/out$bits
  mkdir "$out"
  "$cc" -std=c99 -Wall -Wextra -Werror -pedantic -I"$top/include" -I"$top/examples/win32" \
    "$top/examples/minimal_host.c" "$top/examples/win32/dlfcn.c" -o "$out/minimal_host.exe"
  check_example "$(cd "$out" && wine minimal_host.exe "$top/pt_Incoming.dll")" \
    "$name: examples/minimal_host.c"

  for lib in libpt_Incoming.dll.a pt_Incoming.lib; do
    "$cc" -std=c99 -Wall -Wextra -Werror -pedantic -I"$top/include" "$here/linked_host.c" \
      "$top/$lib" -lversion -o "$top/linked_host.exe"
    run=$(cd "$top" && wine linked_host.exe | tr -d '\r')
    expect "$run" "module: blank type 3" "$name: a host linked through $lib"
    expect "$run" "version: $version.0 $version" "$name: the DLL's version resource"
    rm "$top/linked_host.exe"
  done
  echo "$name.zip: minimal_host and hosts linked through .dll.a and .lib ran; DLL version $version"
done

# ---- Linux: the .deb and the .tar.gz ----
# check_tree ROOT PREFIX WHAT: the installed tree under ROOT/PREFIX, used through pkg-config.
check_tree() {
  local tree=$1/$2 what=$3 pc
  for f in include/pt_module.h lib/pt_module/pt_Incoming.so lib/pkgconfig/pt_module.pc \
    lib/cmake/pt_module/pt_moduleConfig.cmake lib/cmake/pt_module/pt_moduleConfigVersion.cmake \
    share/doc/pt_Incoming/protocol.md share/doc/pt_Incoming/host-guide.md \
    share/doc/pt_Incoming/examples/minimal_host.c share/pt_module/lang/English.lng \
    share/pt_module/templates/Incoming.fmt; do
    [ -f "$tree/$f" ] || fail "$what has no $2/$f"
  done
  pc=$tree/lib/pkgconfig
  [ "$(PKG_CONFIG_PATH=$pc pkg-config --modversion pt_module)" = "$version" ] ||
    fail "$what: pkg-config pt_module is not version $version"
  local module
  module=$(PKG_CONFIG_PATH=$pc pkg-config --variable=module pt_module)
  [ "$(realpath "$module")" = "$(realpath "$tree/lib/pt_module/pt_Incoming.so")" ] ||
    fail "$what: pkg-config's module $module is not the package's"
  # shellcheck disable=SC2046
  cc -std=c99 -Wall -Wextra -Werror -pedantic $(PKG_CONFIG_PATH=$pc pkg-config --cflags pt_module) \
    "$tree/share/doc/pt_Incoming/examples/minimal_host.c" -ldl -o "$1/minimal_host"
  check_example "$(cd "$1" && PT_HOST_EXE=$1/minimal_host QT_QPA_PLATFORM=offscreen \
    ./minimal_host "$module")" "$what: examples/minimal_host.c"
  echo "$what: minimal_host built with pkg-config ran against its module"
}
deb=$(ls "$dist"/pt-incoming_"$version"_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no $dist/pt-incoming_${version}_*.deb"
mkdir "$work/deb"
dpkg -x "$deb" "$work/deb"
check_tree "$work/deb" usr "${deb##*/}"
tgz=$(ls "$dist"/pt_Incoming-"$version"-linux-*.tar.gz 2>/dev/null | head -n 1)
[ -n "$tgz" ] || fail "no $dist/pt_Incoming-$version-linux-*.tar.gz"
mkdir "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
top=${tgz##*/}
check_tree "$work/tgz" "${top%.tar.gz}" "${tgz##*/}"
