#!/usr/bin/env bash
# Checks the Debian package: its files, its control fields and the desktop entry's references
# (read with dpkg-deb), then unpacks it into a scratch root and runs the programs found there
# against the system's libraries.
#   tests/package/check_package.sh [PACKAGE.deb]   (without one, scripts/package builds it)
set -euo pipefail
cd "$(dirname "$0")/../.."

if (($# > 1)); then
  echo "usage: tests/package/check_package.sh [PACKAGE.deb]" >&2
  exit 2
fi
package=${1:-$(scripts/package)}

failures=0
fail() {
  echo "package check: $*" >&2
  failures=$((failures + 1))
}

# The installed files, exactly: a missing one breaks the desktop, and a stray one (the MIME or
# desktop caches a staged install would build) overwrites what the system keeps for every package.
expected_files="./usr/bin/traceloom
./usr/bin/traceloom-cli
./usr/share/applications/app.traceloom.Traceloom.desktop
./usr/share/icons/hicolor/128x128/apps/app.traceloom.Traceloom.png
./usr/share/icons/hicolor/128x128@2/apps/app.traceloom.Traceloom.png
./usr/share/icons/hicolor/32x32/apps/app.traceloom.Traceloom.png
./usr/share/icons/hicolor/scalable/apps/app.traceloom.Traceloom.svg
./usr/share/mime/packages/app.traceloom.Traceloom.xml"
listing=$(dpkg-deb -c "$package")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
if [[ "$files" != "$expected_files" ]]; then
  fail "the files differ from those expected (< expected, > packaged):"
  diff <(echo "$expected_files") <(echo "$files") >&2 || true
fi
not_root=$(awk '$2 != "root/root"' <<<"$listing")
[[ -z "$not_root" ]] || fail "entries not owned by root:"$'\n'"$not_root"
for program in traceloom traceloom-cli; do
  grep -qE "^-rwxr-xr-x .* \./usr/bin/$program\$" <<<"$listing" || fail "/usr/bin/$program is not an executable for everyone"
done

# Control fields. The name is what apt and the issue's instructions expect.
field() { dpkg-deb -f "$package" "$1"; }
name="traceloom_$(field Version)_$(field Architecture).deb"
[[ "$(basename "$package")" == "$name" ]] || fail "the package is named $(basename "$package"), not $name"
[[ "$(field Package)" == traceloom ]] || fail "Package is '$(field Package)'"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
# The packages named in a relationship field, without their versions.
names() { field "$1" | tr ',' '\n' | awk '{print $1}'; }
depends=$(names Depends)
recommends=$(names Recommends)
# The libraries the programs link, as dpkg-shlibdeps found them, and what it cannot see.
for library in libc6 libstdc++6 libglib2.0-0 libgtk-3-0 libwebkit2gtk-4.1-0 libjavascriptcoregtk-4.1-0 libbrotli1; do
  grep -qxF "$library" <<<"$depends" || fail "Depends lacks $library: $(field Depends)"
done
for tool in shared-mime-info desktop-file-utils dbus-bin; do
  grep -qxF "$tool" <<<"$recommends" || fail "Recommends lacks $tool: $(field Recommends)"
done
[[ -n "$(field Maintainer)" && -n "$(field Description)" ]] || fail "Maintainer or Description is empty"

# The scratch root: the programs and data as they would be installed.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"

# The desktop entry starts a program the package installs, with an icon and a type it installs.
entry="$root/usr/share/applications/app.traceloom.Traceloom.desktop"
entry_value() { sed -n "s/^$1=//p" "$entry"; }
exec_program=$(entry_value Exec | awk '{print $1}')
[[ -x "$root/usr/bin/$exec_program" ]] || fail "the desktop entry runs '$exec_program', which the package does not install"
icon=$(entry_value Icon)
[[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "the desktop entry's icon '$icon' is not installed"
mime_type=$(entry_value MimeType)
grep -q "<mime-type type=\"${mime_type%;}\">" "$root/usr/share/mime/packages/app.traceloom.Traceloom.xml" ||
  fail "the desktop entry opens '$mime_type', which the package's MIME file does not define"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"

# Every library the unpacked programs need is found on this system.
for program in traceloom traceloom-cli; do
  missing=$(ldd "$root/usr/bin/$program" | grep 'not found' || true)
  [[ -z "$missing" ]] || fail "$program needs libraries this system lacks:"$'\n'"$missing"
done

# The unpacked CLI decodes a real trace, and the app starts far enough to answer --help (on a
# virtual display: it wants one before reading its options).
trace=tests/corpus/JDSU_MTS6000_1310_G.sor
if record=$("$root/usr/bin/traceloom-cli" record "$trace" 2>"$root/record.err"); then
  # shellcheck disable=SC2016 # a JavaScript program: its ${...} are its own
  node -e '
    const record = JSON.parse(require("fs").readFileSync(0, "utf8"))
    const got = {
      supplier: record.supplier_parameters.supplier_name.trim(),
      wavelength: record.general_parameters.nominal_wavelength,
      samples: record.data_points.number_of_data_points,
      events: record.key_events.number_of_key_events,
    }
    const want = { supplier: "JDSU", wavelength: 1310, samples: 7519, events: 6 }
    if (JSON.stringify(got) !== JSON.stringify(want)) {
      console.error(`decoded ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`)
      process.exit(1)
    }' <<<"$record" || fail "traceloom-cli record decoded $trace wrongly"
else
  fail "traceloom-cli record $trace failed: $(cat "$root/record.err")"
fi
help=$(xvfb-run --auto-servernum "$root/usr/bin/traceloom" --help 2>&1 || true)
grep -q -- '--automation' <<<"$help" || fail "traceloom --help did not list its options: $help"

if ((failures)); then
  echo "package check: $failures failure(s) in $package" >&2
  exit 1
fi
echo "package check: $package passed"
