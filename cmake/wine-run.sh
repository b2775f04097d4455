#!/usr/bin/env bash
# Runs a Windows test program under Wine with a prefix of the build's own.
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-tessel}"
export WINEDEBUG="${WINEDEBUG:--all,err+module}"
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
