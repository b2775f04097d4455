#!/usr/bin/env bash
# Runs a Windows test program under Wine in the build's own prefix, whatever WINEPREFIX says:
#   wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# The first start in a new prefix makes it, which takes a while; scripts/test.sh makes it before
# the Windows stage builds.
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all,err+module}"
# No Mono or Gecko to install, and no menu entries written into the caller's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec wine "$@"
