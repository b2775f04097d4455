#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing and sanitizer runtimes
  clang libclang-rt-14-dev
  # VST3 SDK subset (interfaces, base library, part of the public classes)
  juce-modules-source-data
  # editor toolkit
  libexpat1-dev libcairo2-dev libx11-dev xvfb xauth
  # editor tests: synthetic X input and a predictable font
  libxtst-dev fonts-dejavu-core
  # a real host for acceptance tests
  ardour python3
  # Windows cross build and its tests
  g++-mingw-w64-x86-64-posix wine64 wine
)

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && [ "${CI:-}" != "true" ]; then
  echo "all packages present"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${packages[@]}"
