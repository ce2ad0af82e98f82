#!/usr/bin/env bash
# Builds the Windows binaries and runs the service program under wine: the provider is added,
# configured and removed through the tapi32 stand-in (which plays the telephony service's
# provider list, kept in a file), then the program's own service is installed, started,
# queried, stopped and removed. The program's output (Windows-1252) is shown as UTF-8.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_root=${VY_BUILD_DIR:-$here/build}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" win
demo=$(mktemp -d)
cp "$build_root/win/service/QuellTAPIvox_CIDservice.exe" "$build_root/win/tools/tapi32.dll" "$demo/"
printf 'provider 1 unimdm.tsp\n' > "$demo/providers.txt"
export VY_WINEDLLOVERRIDES="tapi32=n"
run() {
    echo "\$ QuellTAPIvox_CIDservice.exe $*"
    set +e
    VY_TAPI32_PROVIDERS="Z:${demo//\//\\}\\providers.txt" \
        bash "$here/scripts/wine-exec.sh" "$demo/QuellTAPIvox_CIDservice.exe" "$@" | iconv -f CP1252 -t UTF-8
    local code=${PIPESTATUS[0]}
    set -e
    echo "(exit code $code)"
    echo
}
run -ti
echo "provider list: $(tr '\n' ';' < "$demo/providers.txt")"; echo
run -tc
run -tu
echo "provider list: $(tr '\n' ';' < "$demo/providers.txt")"; echo
run -i
run -s
run -v
run -e
run -u
rm -rf "$demo"
