#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build-win/ (build-win/bin/cmpqvl12.exe,
# build-win/bin/qvlc-inspect.exe, statically linked) and packs dist/qvlc-windows-x64.zip for users:
# both programs, res/icon.ico, samples/ and the language guide, and the same files as the installer
# dist/qvlc-VERSION-x64.msi (wixl, packaging/windows/qvlc.wxs). Installs what is missing first.
# Extra arguments go to CMake's configure step (e.g. -DQVLC_TESTS=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh g++-mingw-w64-x86-64-posix zip wixl
jobs=${JOBS:-$(nproc)}   # JOBS=N limits the parallel build and test jobs
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVLC_TESTS=OFF -DQVLC_BENCH=OFF "$@" >/dev/null
cmake --build build-win -j "$jobs" --target qvlc-inspect qvlc-lsp qvlc-samples
if cmake --build build-win --target help | grep -q '^cmpqvl12'; then
    cmake --build build-win -j "$jobs" --target cmpqvl12
fi

# Both programs must run alone: nothing but the system's own DLLs may be imported.
for exe in build-win/bin/*.exe; do
    if x86_64-w64-mingw32-objdump -p "$exe" | grep 'DLL Name:' | grep -v -i -E \
        'DLL Name: (kernel32|user32|gdi32|shell32|comctl32|comdlg32|advapi32|ole32|oleaut32|oleacc|uxtheme|msimg32|dwmapi|msvcrt|ntdll|api-ms-win-[a-z0-9-]+)\.dll'; then
        echo "$exe imports a DLL that is not part of Windows (above)" >&2
        exit 1
    fi
done

# The zip: the programs at the top, their data beside them where they look for it.
stage=build-win/dist/qvlc
rm -rf "$stage" && mkdir -p "$stage/res" "$stage/docs" dist
for exe in cmpqvl12.exe qvlc-inspect.exe qvlc-lsp.exe; do
    if [ -f "build-win/bin/$exe" ]; then cp "build-win/bin/$exe" "$stage/"; fi
done
x86_64-w64-mingw32-strip "$stage"/*.exe
cp res/icon.ico "$stage/res/"
cp -r samples "$stage/"
cp docs/language.md "$stage/docs/"
rm -f dist/qvlc-windows-x64.zip
(cd build-win/dist && zip -q -r -X ../../dist/qvlc-windows-x64.zip qvlc)
echo "dist/qvlc-windows-x64.zip"

# The installer holds what the zip holds. Its version is the project's, in the installer's three
# parts (1.2 is 1.2.0); the samples, the guide and the icon are listed by wixl-heat.
if [ -f build-win/bin/cmpqvl12.exe ]; then
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
    msi_version=$version
    while [ "$(echo "$msi_version" | tr -cd . | wc -c)" -lt 2 ]; do msi_version=$msi_version.0; done
    (cd build-win/dist && find qvlc/res qvlc/samples qvlc/docs -type f | LC_ALL=C sort |
        wixl-heat -p qvlc/ --component-group Data --var var.Stage --directory-ref INSTALLDIR --win64 > files.wxs)
    rm -f dist/qvlc-*-x64.msi
    wixl -a x64 -D Version="$msi_version" -D Stage=build-win/dist/qvlc -D Win64=yes \
        -o "dist/qvlc-$version-x64.msi" packaging/windows/qvlc.wxs build-win/dist/files.wxs
    echo "dist/qvlc-$version-x64.msi"
fi
if [ ! -f build-win/bin/cmpqvl12.exe ]; then
    echo "Note: no Win32 backend in platform/win32/ yet, so cmpqvl12.exe is not built; the zip holds qvlc-inspect.exe only." >&2
fi
