#!/usr/bin/env bash
# Installs every Debian package Talvo needs to build, run and test. Safe to run twice.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache lld pkg-config git
  clang libclang-rt-14-dev  # the sanitizer build's compiler and its sanitizers' run-time
  libjsoncpp-dev libtinyxml-dev libssl-dev nettle-dev libsqlite3-dev sqlite3
  libcurl4-openssl-dev libboost-dev
  libopus-dev libpulse-dev libspeexdsp-dev pulseaudio pulseaudio-utils
  libsndfile1-dev  # the IM SDK's audio clips: Ogg Opus files
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6svg6 qt6-qpa-plugins
  qt6-image-formats-plugins  # animated WebP in the gift player (tools/giftplayer)
  libxcb1-dev  # the gift player asks X whether a compositing manager runs
  libgl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fontconfig
  fonts-noto-color-emoji  # the room and chat emoji and stickers (scripts/gen_emoji_pictures.py)
  xvfb xauth x11-utils
  xclip xdotool  # the clipboard's targets and drag and drop between two programs under Xvfb
  imagemagick  # import -window root: a screenshot of the program under Xvfb
  xcompmgr  # a compositing manager under Xvfb: the gift player blended, not shaped (screenshots)
  lldb
  unicode-data python3 adwaita-icon-theme
  python3-pil  # the gift animations, WebP and GIF (scripts/gen_gift_animations.py)
  openssl ca-certificates
  xdg-utils
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ -n "$sudo" ] && ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}. Run this script as root (or install sudo)." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
