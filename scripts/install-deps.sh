#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need.
# Idempotent: asks dpkg first and touches apt only when something is missing.
set -euo pipefail

PACKAGES=(
    # toolchain
    g++ cmake ninja-build ccache pkg-config python3
    # libraries
    qt6-base-dev libqt6svg6 qt6-translations-l10n zlib1g-dev libssl-dev libgcrypt20-dev libcurl4-openssl-dev
    libzint-dev libqpdf-dev libpugixml-dev libp11-kit-dev libpcsclite-dev libjpeg-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libzxing-dev libcpp-httplib-dev libbenchmark-dev
    poppler-utils qpdf softhsm2 opensc socat xvfb xauth
    # a window manager that frames the windows of the screen-fit flow
    openbox
    # instruction counts of the benchmarks (callgrind)
    valgrind
    # the built programs read over AT-SPI as a screen reader reads them
    at-spi2-core dbus-daemon libglib2.0-bin
    # fonts for Chinese text: Ming and sans faces, the kaishu face of the payment slip
    fonts-noto-cjk fonts-arphic-ukai
)

missing=()
for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
    SUDO=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
