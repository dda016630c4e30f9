#!/usr/bin/env bash
# The release archives, into dist/, for the version of CMakeLists.txt's project() (the DLL's
# version resource and the packages take it from there too):
#   pt_Incoming-VERSION-win32.zip, -win64.zip   the DLL with its .def, import libraries for MinGW
#                                               (.dll.a) and MSVC-style linkers (.lib), the header,
#                                               docs/, the examples, the language file, the print
#                                               template and a README for Windows hosts
#   pt_Incoming-VERSION-linux-ARCH.tar.gz, pt-incoming_VERSION_ARCH.deb
#                                               what cmake --install puts (the .so, the header,
#                                               the CMake package and pkg-config files, the docs,
#                                               pt-host), made by CPack from a Release build in
#                                               build-release/
# Then tests/release/check_release.sh tries every archive as an integrator would.
#   tools/release.sh           build, pack and check
#   tools/release.sh check     check the archives already in dist/
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
version=$(sed -n 's/^project(pt_Incoming VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
dist=$root/dist

if [ "${1:-}" = check ]; then
  exec bash tests/release/check_release.sh "$dist" "$version"
fi

bash tools/deps.sh
bash tools/windows.sh build >/dev/null
mkdir -p "$dist"

# ---- Windows ----
for bits in 32 64; do
  if [ "$bits" = 32 ]; then arch=i686 machine=i386 kill=(-k); else arch=x86_64 machine=i386:x86-64 kill=(); fi
  name=pt_Incoming-$version-win$bits
  stage=$(mktemp -d)
  out=$stage/$name
  mkdir -p "$out/include" "$out/examples/win32" "$out/lang" "$out/templates"
  build=build-win$bits
  cp "$build/pt_Incoming.dll" "$out/"
  # The exports as a linker sees them: the symbol side of the module's own .def (PT_Initialize@20
  # on 32-bit), the DLL's plain names restored by dlltool's kill-at.
  {
    echo "LIBRARY pt_Incoming.dll"
    echo "EXPORTS"
    sed -n 's/^ *[A-Za-z_]* = \(.*\)$/  \1/p' "$build/generated/pt_Incoming.def"
  } >"$out/pt_Incoming.def"
  "$arch-w64-mingw32-dlltool" "${kill[@]}" -d "$out/pt_Incoming.def" -D pt_Incoming.dll \
    -l "$out/libpt_Incoming.dll.a"
  llvm-dlltool "${kill[@]}" -m "$machine" -d "$out/pt_Incoming.def" -D pt_Incoming.dll \
    -l "$out/pt_Incoming.lib"
  cp include/pt_module.h "$out/include/"
  cp -r docs "$out/docs"
  cp examples/*.c "$out/examples/"
  cp host/win32/dlfcn.c host/win32/dlfcn.h "$out/examples/win32/"
  cp lang/English.lng "$out/lang/"
  cp templates/Incoming.fmt "$out/templates/"
  sed -e "s/@VERSION@/$version/g" -e "s/@BITS@/$bits/g" cmake/windows/README-Windows.txt |
    sed 's/$/\r/' >"$out/README.txt"
  rm -f "$dist/$name.zip"
  (cd "$stage" && cmake -E tar cf "$dist/$name.zip" --format=zip "$name")
  rm -rf "$stage"
  echo "dist/$name.zip"
done

# ---- Linux ----
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DPT_BUILD_TESTS=OFF -DPT_BUILD_BENCH=OFF \
  -DPT_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build-release -j"$(nproc)" -- --no-print-directory >/dev/null
(cd build-release && cpack -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"
ls "$dist"/*.tar.gz "$dist"/*.deb | sed "s|^$root/||"

exec bash tests/release/check_release.sh "$dist" "$version"
