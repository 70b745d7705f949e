#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Veltrana needs.
# Quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  # A linker many times faster than the system's on the test programs, and a compiler cache the
  # sanitizer build takes the rest of the programs from.
  mold ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-declarative-dev
  qt6-webengine-dev qt6-webengine-dev-tools libqt6opengl6-dev libgl-dev
  # Qt's own Chinese texts (qtbase_zh_CN.qm, qtwebengine_zh_CN.qm); the web engine's zh-CN.pak
  # comes with libqt6webengine6-data.
  qt6-translations-l10n libqt6webengine6-data
  zlib1g-dev libx11-dev libxcb1-dev libxi-dev libxtst-dev libxcomposite-dev libxfixes-dev
  # A compositing manager and a window manager for the frame's tests on a display of their own.
  xcompmgr openbox
  libgtest-dev libbenchmark-dev
  xvfb xauth x11-utils curl
  # xdg-mime, which the default-browser tests ask which entry handles web addresses; the
  # interpreter of the tests' script app.
  xdg-utils python3
  fonts-noto-cjk fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
