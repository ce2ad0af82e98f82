#!/usr/bin/env bash
# Pictures of the configuration dialog for a human to judge: both languages, both pages of
# its sheet, and the information box. Runs the dialog under Xvfb on a copy of the test
# prefix switched to wine's X11 driver, and saves screen images (ImageMagick's import) as
# build/win/screenshots/config_<lang>_<page>.png and config_info.png. Needs a Windows build
# (scripts/build.sh win), xvfb-run and import.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_root=${VY_BUILD_DIR:-$here/build}
demo="$build_root/win/tests/config/config_demo.exe"
out="$build_root/win/screenshots"
[ -f "$demo" ] || { echo "no $demo: run scripts/build.sh win first" >&2; exit 1; }
mkdir -p "$out"

source "$here/scripts/wine-env.sh"
[ -f "$WINEPREFIX/.vy-null-driver" ] || bash "$here/scripts/wine-server.sh" init
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the test prefix that draws on X: the tests' prefix keeps its null driver.
cp -a "$WINEPREFIX" "$work/prefix"
export WINEPREFIX="$work/prefix"
gui="$work/gui"
mkdir -p "$gui"
cp "$here"/config/gui/QuellTAPIvox_GUI_*.xml "$gui/"
guiwin=$(winepath -w "$gui" 2>/dev/null)

shoot() {  # name language page [info]
    local name=$1
    shift
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        set -e
        export DISPLAY
        wine reg delete "HKCU\\Software\\Wine\\Drivers" /v Graphics /f >/dev/null 2>&1 || true
        fifo="$0/in.$$"; mkfifo "$fifo"
        exec 9<>"$fifo"
        wine "$1" "$2" "$3" "$4" ${5:-} <"$fifo" >"$0/out.$$" 2>/dev/null &
        pid=$!
        for i in $(seq 1 600); do grep -q READY "$0/out.$$" 2>/dev/null && break; sleep 0.2; done
        import -window root "$6"
        exec 9>&-
        wait $pid || true
        wineserver -k || true
    ' "$work" "$demo" "$guiwin" "$@" "$out/$name.png"
    echo "$out/$name.png"
}

shoot config_de_network de 0 ""
shoot config_de_behaviour de 1 ""
shoot config_en_network en 0 ""
shoot config_en_behaviour en 1 ""
shoot config_info de 0 info
