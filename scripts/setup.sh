#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tarvel need; only what is missing.
# Safe to run again. Needs root or sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-webengine-dev
  libarchive-dev libarchive-tools zlib1g-dev libtomlplusplus-dev libcmark-dev libqrencode-dev
  libx11-dev libgl-dev libssl-dev
  default-jdk-headless
  libqt6svg6 qt6-image-formats-plugins qt6-tools-dev qt6-translations-l10n desktop-file-utils
  xvfb xauth curl dbus-daemon gettext p7zip-full
  # A window manager on Xvfb: the window fit tests judge windows as it frames and places them.
  openbox
  # Mesa's software OpenGL: the 3D skin preview's tests draw under Xvfb.
  libgl1-mesa-dri libglx-mesa0
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
