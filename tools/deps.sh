#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the reference host and the release packages
# need (only the missing ones).
set -euo pipefail
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3 libpq-dev postgresql nlohmann-json3-dev binutils pkg-config
  qt6-base-dev libxcb1-dev fonts-liberation fonts-dejavu-core xvfb xauth xdotool libglib2.0-dev
  clang libclang-rt-14-dev dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
