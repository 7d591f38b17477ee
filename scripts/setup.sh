#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when they are missing, and configures and
# builds into the given folder. Usage: scripts/setup.sh <build folder> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev qt6-webengine-dev libqt6webenginecore6-bin
          qt6-tools-dev qt6-l10n-tools libsqlcipher-dev libgumbo-dev libbenchmark-dev xvfb xauth
          fonts-noto-cjk clang libclang-rt-14-dev qt6-translations-l10n dpkg-dev file desktop-file-utils appstream
          python3-xlib libxlsxwriter-dev python3-openpyxl libminizip-dev)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_dir="$1"
shift
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
