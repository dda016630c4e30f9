#!/usr/bin/env bash
# The module for Windows hosts, from the same sources with mingw-w64 (installs what it needs first,
# tools/windows_deps.sh):
#   tools/windows.sh build   build-win32/pt_Incoming.dll (32-bit, stdcall) and
#                            build-win64/pt_Incoming.dll, with their tests, and checks the DLLs'
#                            exports, imports and resources
#   tools/windows.sh test    runs both builds' tests under Wine, in a Wine prefix of their own
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/windows_deps.sh
bits_list=(32 64)
toolchain() { [ "$1" = 32 ] && echo i686 || echo x86_64; }

# The DLL exports the four functions by their plain names, needs only system libraries and carries
# its version and the panel templates.
check_dll() {
  local dll=$1 prefix=$2 dump
  dump=$("$prefix-objdump" -p "$dll")
  local exports
  exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk '/^[[:space:]]*\[ *[0-9]+\]/ {print $NF}' | sort | tr '\n' ' ')
  if [ "$exports" != "PT_Finalize PT_FindResource PT_Initialize PT_ProcessMessage " ]; then
    echo "$dll exports: $exports" >&2
    return 1
  fi
  local imports
  imports=$(awk '/DLL Name:/ {print $3}' <<<"$dump" | sort | tr '\n' ' ')
  if [ "$imports" != "KERNEL32.dll msvcrt.dll " ]; then
    echo "$dll imports: $imports" >&2
    return 1
  fi
  "$prefix-objdump" -h "$dll" | grep -q ' \.rsrc ' || {
    echo "$dll has no resources" >&2
    return 1
  }
}

case "${1:-}" in
  build)
    launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    for bits in "${bits_list[@]}"; do
      arch=$(toolchain "$bits")
      cmake -S . -B "build-win$bits" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DPT_WERROR=ON -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
        -DPT_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
      cmake --build "build-win$bits" -j"$(nproc)" -- --no-print-directory >/dev/null
      check_dll "build-win$bits/pt_Incoming.dll" "$arch-w64-mingw32"
      echo "build-win$bits/pt_Incoming.dll: $(stat -c %s "build-win$bits/pt_Incoming.dll") bytes"
    done
    ;;
  test)
    # A prefix of its own, no display, no Wine messages. The prefix and its services are made
    # first, away from the tests' pipes, and only then is the wineserver kept for every test
    # program: 64-bit test programs were seen killed as they exited beside another in a prefix
    # whose wineboot had been cut short, as it was when started beside a server already kept.
    # (wineboot may still end killed on a loaded machine; its status is not the tests'.)
    WINEPREFIX=$(mktemp -d /tmp/pt-wine.XXXXXX)
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
    (wineboot -i >/dev/null 2>&1 </dev/null || true) 2>/dev/null
    wineserver -p >/dev/null 2>&1 </dev/null || true
    status=0
    for bits in "${bits_list[@]}"; do
      echo "== Windows $bits-bit (Wine)"
      (cd "build-win$bits" && ctest --output-on-failure -j"$(nproc)") || status=1
    done
    exit $status
    ;;
  *)
    echo "usage: tools/windows.sh build|test" >&2
    exit 2
    ;;
esac
