#!/usr/bin/env bash
# Installs the packages the build, the tests and the screenshots need, and the
# ones named as arguments (scripts/build-clang.sh asks for clang-14); only what
# is missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-translations-l10n libgl-dev libxcb1-dev libxlsxwriter-dev libminizip-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      fonts-vlgothic fonts-wqy-microhei
      xvfb xauth xdotool imagemagick socat
      python3-openpyxl "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
