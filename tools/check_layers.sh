#!/usr/bin/env bash
# Refuses an include of the module's code that points to a higher layer. Layers, lowest first;
# a folder may include its own headers and those of the folders before it (blank and tariff sit
# side by side and do not include each other). Qt stays inside ui and forms.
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
exit $status
