#!/usr/bin/env bash
# The built ProxyWiz as a screen reader reads it over AT-SPI: on a virtual X
# display of its own with a session bus and an accessibility bus of its own,
# every editor, button and choice of its dialog is named, the two editors by
# their captions. Usage: AtSpiNames.sh <ProxyWiz>
set -uo pipefail
program=$1
work=$(mktemp -d)
pids=()
finish() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The program in a folder of its own, with a local-network setting so that
# both editors show.
cp "$program" "$work/ProxyWiz"
printf '[ProxyDeta]\r\nProxyIP=proxy.example.tw\r\nProxyPort=3128\r\n' >"$work/SetProxy.ini"
mkdir -m 700 "$work/runtime"
export HOME=$work XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config LANG=zh_TW.UTF-8

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
pids+=($!)
read -r -t 30 -u "$displayfd" number || fail "Xvfb did not start"
export DISPLAY=:$number

bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 --nosyslog 2>/dev/null) ||
    fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
pids+=("$(sed -n 2p <<<"$bus")")
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)

a11y_address() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress 2>/dev/null |
        sed -n "s/^('\(.*\)',)$/\1/p"
}
for ((i = 0; i < 300; i++)); do
    address=$(a11y_address)
    [[ -n $address ]] && break
    sleep 0.1
done
[[ -n $address ]] || fail "no accessibility bus"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$work/ProxyWiz" >"$work/out.txt" 2>&1 &
pids+=($!)

call() { LC_ALL=C.UTF-8 gdbus call --address "$address" --dest "$1" --object-path "$2" --method "${@:3}" 2>/dev/null; }
# Every object under one: "role<TAB>name" a line.
walk() {
    local app=$1 path=$2 role name child
    role=$(call "$app" "$path" org.a11y.atspi.Accessible.GetRoleName | sed -n "s/^('\(.*\)',)$/\1/p")
    name=$(call "$app" "$path" org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name |
        sed -n "s/^(<'\(.*\)'>,)$/\1/p")
    printf '%s\t%s\n' "$role" "$name"
    for child in $(call "$app" "$path" org.a11y.atspi.Accessible.GetChildren |
        grep -o "/org/a11y/atspi/accessible/[0-9a-z]*"); do
        walk "$app" "$child"
    done
}

# Waits for the dialog's editors to show up in the tree.
tree=
for ((i = 0; i < 300; i++)); do
    app=$(call org.a11y.atspi.Registry /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren |
        grep -o "':1\.[0-9]*'" | head -n 1 | tr -d "'")
    if [[ -n $app ]]; then
        tree=$(walk "$app" /org/a11y/atspi/accessible/root)
        [[ $(grep -c $'^text\t' <<<"$tree") -ge 2 ]] && break
    fi
    sleep 0.2
done
echo "$tree"
[[ $(grep -c $'^text\t' <<<"$tree") -ge 2 ]] || fail "the dialog's editors never showed"

grep -qx $'text\t網址:' <<<"$tree" || fail "the host editor is not named 網址:"
grep -qx $'text\t連接埠:' <<<"$tree" || fail "the port editor is not named 連接埠:"
unnamed=$(grep -E $'^(text|push button|radio button|check box|combo box)\t$' <<<"$tree")
[[ -z $unnamed ]] || fail "unnamed controls: $unnamed"
echo "PASSED"
