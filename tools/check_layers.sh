#!/usr/bin/env bash
# Refuses an include of the module's code that points to a higher layer. Layers, lowest first;
# a folder may include its own headers and those of the folders before it (blank and tariff sit
# side by side and do not include each other). Qt stays inside ui and forms. The reference host's
# folders point one way too: link < exchange < scenario, operator (side by side) < cli; the
# host reaches the module only through include/pt_module.h and the loaded library, so no include
# of the module's folders (src/) from host/, and no host library links pt_core.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(platform support wire registry blank tariff incoming ui forms module)
rank() {
  case "$1" in
    platform) echo 0 ;; support) echo 1 ;; wire) echo 2 ;; registry) echo 3 ;;
    blank | tariff) echo 4 ;; incoming) echo 5 ;; ui) echo 6 ;; forms) echo 7 ;; module) echo 8 ;;
    *) echo -1 ;;
  esac
}
status=0
for layer in "${layers[@]}"; do
  [ -d "src/$layer" ] || continue
  own=$(rank "$layer")
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")
    [ "$target" = "$layer" ] && continue
    other=$(rank "$target")
    if [ "$other" -lt 0 ]; then continue; fi
    if [ "$other" -ge "$own" ]; then
      echo "$file: includes $target/ from $layer/: $line" >&2
      status=1
    fi
  done < <(grep -HnE '^#include "[a-z_]+/' src/"$layer"/*.h src/"$layer"/*.cpp 2>/dev/null || true)
  if [ "$own" -lt 6 ] && grep -lE '^#include <Q' src/"$layer"/* 2>/dev/null; then
    echo "Qt included below src/ui in src/$layer" >&2
    status=1
  fi
done
host_rank() {
  case "$1" in
    link) echo 0 ;; exchange) echo 1 ;; scenario | operator) echo 2 ;; cli) echo 3 ;;
    *) echo -1 ;;
  esac
}
for folder in link exchange scenario operator cli; do
  [ -d "host/$folder" ] || continue
  own=$(host_rank "$folder")
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")
    [ "$target" = "$folder" ] && continue
    other=$(host_rank "$target")
    if [ "$other" -lt 0 ]; then
      echo "$file: includes $target/, not one of the host's folders, from host/$folder/: $line" >&2
      status=1
      continue
    fi
    if [ "$other" -ge "$own" ]; then
      echo "$file: includes $target/ from host/$folder/: $line" >&2
      status=1
    fi
  done < <(grep -HnE '^#include "[a-z_]+/' host/"$folder"/*.h host/"$folder"/*.cpp 2>/dev/null || true)
  if [ "$own" -lt 2 ] && grep -lE '^#include <Q' host/"$folder"/* 2>/dev/null; then
    echo "Qt included in host/$folder, below the faces" >&2
    status=1
  fi
done
# The host's libraries are declared with pt_host_library(name folder links...): none names pt_core.
if grep -E '^pt_host_library\(' CMakeLists.txt | grep -qw pt_core; then
  echo "CMakeLists.txt: a host library links pt_core, the module's code" >&2
  status=1
fi
if ls host/*.cpp host/*.h >/dev/null 2>&1; then
  echo "host/: every file belongs to one of its folders" >&2
  status=1
fi
exit $status
