#!/bin/sh
# Installs the Debian packages the build and the tests need, when missing.
# Run as root on Debian 12; does nothing when everything is there.
set -eu
packages="build-essential cmake ninja-build pkg-config git ruby rake bison libsdl2-dev libphysfs-dev
libopenal-dev libstb-dev liblodepng-dev zlib1g-dev libcjson-dev libexpat1-dev libcurl4-openssl-dev fonts-dejavu-core
zip unzip xvfb xdotool googletest libgtest-dev ca-certificates clang libclang-rt-14-dev unicode-data"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" != 0 ]; then
  echo "Missing packages:$missing" >&2
  echo "Run as root (or install them) to continue." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing
