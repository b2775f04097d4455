#!/usr/bin/env bash
# Checks a built VST3 bundle: its layout, and that the module exports exactly the entry points
# (and, on Windows, imports no runtime DLL that a host would lack).
# Usage: check_bundle.sh linux|windows BUNDLE_DIR [RESOURCE_FILE]
set -euo pipefail
platform=$1
bundle=$2
resource=${3:-}
name=$(basename "$bundle" .vst3)
fail() { echo "FAIL: $*" >&2; exit 1; }

case $platform in
  linux)
    module="$bundle/Contents/x86_64-linux/$name.so"
    [ -f "$module" ] || fail "no $module"
    exports=$(nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
    expected="GetPluginFactory ModuleEntry ModuleExit "
    ;;
  windows)
    module="$bundle/Contents/x86_64-win/$name.vst3"
    [ -f "$module" ] || fail "no $module"
    dump=$(x86_64-w64-mingw32-objdump -p "$module")
    # The export name table lists one "[ n] Name" line per export.
    exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
              sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' |
              sort | tr '\n' ' ')
    expected="ExitDll GetPluginFactory InitDll "
    imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    for dll in $imports; do
      case $dll in
        kernel32.dll|msvcrt.dll|ole32.dll|ws2_32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|version.dll) ;;
        api-ms-win-*) ;;
        *) fail "$module imports $dll, which a host does not provide" ;;
      esac
    done
    ;;
  *) fail "unknown platform $platform" ;;
esac

[ "$exports" = "$expected" ] || fail "$module exports '$exports', expected '$expected'"
[ -d "$bundle/Contents/Resources" ] || fail "no Contents/Resources in $bundle"
if [ -n "$resource" ]; then
  [ -f "$bundle/Contents/Resources/$resource" ] || fail "no Contents/Resources/$resource"
fi
echo "$module: exports $exports"
