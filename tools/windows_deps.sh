#!/usr/bin/env bash
# Installs what the Windows build and its tests need (only what is missing): the mingw-w64
# compilers of the posix thread model, Wine for 64-bit and 32-bit programs, llvm-dlltool (the
# MSVC-style import libraries of tools/release.sh), and qemu-user, which runs 32-bit Wine through
# binfmt_misc on a kernel that runs no 32-bit x86 code itself. Quiet: the installer's output goes
# to a log that is shown only when it fails.
set -euo pipefail
packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686
  binutils-mingw-w64-x86-64 wine wine64 wine32:i386 wine32-preloader:i386 qemu-user googletest llvm)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  log=$(mktemp)
  if ! {
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
fi

# 32-bit Wine: when this kernel cannot run its loader, qemu-user runs it, registered for 32-bit x86
# programs through binfmt_misc.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ ! -e "$binfmt/qemu-i386" ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:' \
      >"$binfmt/register"
  fi
  /usr/lib/wine/wine --version >/dev/null 2>&1 || {
    echo "32-bit Wine does not run, not even through qemu-user" >&2
    exit 1
  }
fi
