#!/usr/bin/env bash
# Installs the Debian packages that the build needs and are not there yet.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libpng-dev qt6-base-dev help2man desktop-file-utils shared-mime-info libglib2.0-bin
  dpkg-dev pkg-config libcairo2-dev libxml2-dev libqpdf-dev fonts-dejavu-core librsvg2-bin poppler-utils nlohmann-json3-dev
  libtinygltf-dev libwebp-dev libgif-dev libgdal-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
