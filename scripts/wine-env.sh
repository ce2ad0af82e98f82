# Sourced by the scripts that run Windows binaries: the wine environment of this project.
# The prefix lives in the build tree (without WINEPREFIX wine would silently use ~/.wine).
vy_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${VY_WINEPREFIX:-${VY_BUILD_DIR:-$vy_root/build}/wineprefix}
export WINEARCH=win64
export WINEDEBUG=${VY_WINEDEBUG:--all}
# winedbg disabled: a crashing test ends at once with exit code 5 instead of hanging in a
# crash dialog or exiting 0.
export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree,mshtml=${VY_WINEDLLOVERRIDES:+;$VY_WINEDLLOVERRIDES}"
# Windows-1252 as the ANSI code page.
export LANG=en_US.UTF-8
unset DISPLAY
