#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine: the mingw-w64 cross
# compiler, wine, CMake and Ninja, GoogleTest sources, clang with its sanitizer and fuzzer
# runtimes, Google Benchmark and pugixml (benchmark peer), and Xvfb/ImageMagick for
# screenshots. Does nothing when everything is present.
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
    wine wine64
    cmake ninja-build googletest
    clang libclang-rt-14-dev
    libbenchmark-dev libpugixml-dev
    xvfb xauth imagemagick
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root:  apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
