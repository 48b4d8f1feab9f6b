#!/usr/bin/env bash
# check_windows_package.sh -- the Windows downloads as a person gets them: made from the
# cross-built program, checked as files, then installed, run and removed under Wine.
#   check_windows_package.sh build WORK BUILD_DIR   tools/windows/package.sh into WORK/out, and
#                                                   as an older version into WORK/old
#   check_windows_package.sh STEP WORK BUILD_DIR    contents | reproducible | install | upgrade | running | zip
# Each Wine step has a Wine prefix and an Xvfb of its own, ended with it; nothing outside WORK is touched.
set -euo pipefail

step=$1
work=$2
build=$3
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
package=$src/tools/windows/package.sh
old_version=0.0.0.1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
homepage=$(sed -n 's|.*<url type="homepage">\([^<]*\)</url>.*|\1|p' "$src"/dist/*.metainfo.xml)
[ -n "$version" ] && [ -n "$homepage" ] || fail "no version in $build or no home page in the metainfo"
out=$work/out
zip=$out/vestigon-$version-windows-x86_64.zip
setup=$out/vestigon-$version-setup.exe
old_setup=$work/old/vestigon-$old_version-setup.exe

# --- Wine sessions ----------------------------------------------------------------------------

xvfb=
program=
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
}

export WINEDEBUG=-all
# No Mono or Gecko to offer, and no menu entries written into this machine's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# A fresh Wine prefix in WORK/prefix, which each Wine step copies: making one takes Wine 10 to 20 s.
# Its profile's Desktop, Downloads and the like become folders of its own, not links to the home
# folder that Wine makes them, so no step reaches outside its copy.
make_prefix() {
  "$src/tests/windows/wine_prefix.sh" create "$work/prefix" --private-home --own-user-folders ||
    fail "wineboot made no prefix at $work/prefix"
}

# A private X server and a copy of the fresh Wine prefix in WORK/STEP; sets the Windows folders as
# Unix paths.
session() {
  dir=$work/$step
  rm -rf "$dir"
  mkdir -p "$dir"
  trap cleanup EXIT
  # Xvfb picks a free display itself and writes its number once it accepts clients.
  Xvfb -screen 0 640x480x24 -nolisten tcp -displayfd 5 5>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  [ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
  DISPLAY=:$(head -1 "$dir/display")
  export DISPLAY
  # Wine would write desktop menus and caches under the home folder: the step has one of its own.
  export HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share
  export XDG_CACHE_HOME=$dir/home/.cache
  mkdir -p "$HOME"
  export WINEPREFIX=$dir/prefix
  cp -a "$work/prefix" "$WINEPREFIX"
  profile=$(unix_path "$(windows_variable USERPROFILE)")
  local_appdata=$(unix_path "$(windows_variable LOCALAPPDATA)")
  start_menu=$(unix_path "$(windows_variable APPDATA)")/Microsoft/Windows/Start\ Menu/Programs
  default_dir=$local_appdata/Programs/Vestigon
  temp_dir=$(unix_path "$(windows_variable TEMP)")
  [[ $temp_dir == "$profile"/* ]] || fail "the temporary folder $temp_dir is not in the profile $profile"
  [ -d "$profile" ] && [ -d "$start_menu" ] || fail "the prefix has no user profile"
}

# A folder's entries matching PATTERN (default all), in name order on one line.
listing() { find "$1" -mindepth 1 -maxdepth 1 -name "${2:-*}" -printf '%f\n' | LC_ALL=C sort | paste -sd' '; }

windows_variable() { wine cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { winepath -u "$1" | tr -d '\r'; }
windows_path() { winepath -w "$1" | tr -d '\r'; }

# What the user's profile holds, but for the uninstaller's copy of itself. NSIS's uninstaller copies
# itself into a folder ~nsu*.tmp (the letter or number varies) in the temporary folder, starts the
# copy and ends; the copy cannot delete the file it runs from, so NSIS marks the folder for
# deletion at the next restart, which a Wine prefix never has. The temporary folder is the
# profile's Temp under Wine 8 and AppData/Local/Temp under Wine 10: %TEMP% says which.
profile_files() {
  local temp
  temp=.${temp_dir#"$profile"}
  (cd "$profile" && find . -path "$temp/~nsu*.tmp" -prune -o -print | LC_ALL=C sort)
}

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestigon'
# One value of the uninstall key; fails when the key or the value is missing.
reg_value() {
  local text
  text=$(wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r') || return 1
  sed -n "s/^    $1    REG_[A-Z_]*    //p" <<<"$text" | grep . || return 1
}
key_present() { wine reg query "$uninstall_key" >/dev/null 2>&1; }

# Wine's own errors (a display it cannot open, a lost connection to its server) end a program
# without a word when all its messages are off: the programs a step runs log them.
logged=-all,err+all

# Runs a Windows program to its end; its exit code in $rc.
run() {
  rc=0
  WINEDEBUG=$logged timeout 120 wine "$@" >>"$dir/wine.log" 2>&1 || rc=$?
}

# Uninstalls as Windows' settings do, with the key's QuietUninstallString. The uninstaller copies
# itself to the temporary folder and returns at once: its copy ends with the prefix's last process.
uninstall_quietly() {
  local command
  command=$(reg_value QuietUninstallString) || fail "no QuietUninstallString"
  [[ $command =~ ^\"([^\"]+)\"\ /S$ ]] || fail "QuietUninstallString is $command"
  run "${BASH_REMATCH[1]}" /S
  [ "$rc" -eq 0 ] || fail "the uninstaller exited with $rc"
  timeout 120 wineserver -w || fail "the uninstaller did not end"
}

# Uninstalls quietly; then the uninstall key must be gone and the user's profile hold what it held
# before the install: $1, profile_files taken then.
uninstall_to() {
  uninstall_quietly
  key_present && fail "the uninstall key is still there"
  [ "$(profile_files)" = "$1" ] || fail "left behind or removed:
$(diff <(echo "$1") <(profile_files))"
}

# Starts a Windows program in the background; its process id in $program until it is waited for.
start_program() {
  WINEDEBUG=$logged wine "$@" >>"$dir/wine.log" 2>&1 &
  program=$!
}

# Waits for the program to end; its exit code in $code. Its id is no longer ours to end.
reap_program() {
  code=0
  wait "$program" || code=$?
  program=
}

# The program's question ("Vollbild?"): a window with its caption, no taller than a line of text
# and a row of buttons (the display it opens on an answer is 240 pixels at least).
wait_for_question() {
  local id height deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    for id in $(xdotool search --onlyvisible --name '^Vestigon$' 2>/dev/null); do
      height=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: [0-9]*x//p')
      if [ "${height:-0}" -gt 20 ] && [ "${height:-0}" -lt 200 ]; then
        question=$id
        return 0
      fi
    done
    kill -0 "$program" 2>/dev/null || ended_before_asking
    sleep 0.1
  done
  fail "no question box within 60 s"
}

# Whether the question's window is still on the screen.
question_shown() { xwininfo -id "$question" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# The program is gone before its question: fails with what the step can tell of why.
ended_before_asking() {
  local code server=running
  reap_program
  kill -0 "$xvfb" 2>/dev/null || server="gone too"
  fail "the program ended before asking, with exit code $code (its X server $server); its log:
$(tail -20 "$dir/wine.log")"
}

# Escape on the question is Cancel: the program must end at once, with exit code 0. A box Wine
# has only just mapped takes no keys yet, and nothing seen from here says when it starts to: an
# Escape after which the box is still up seconds later was not taken, and is pressed again.
cancel_question() {
  local code deadline presses=0
  while :; do
    timeout 10 xdotool windowfocus --sync "$question" && xdotool key Escape || fail "cannot send Escape"
    presses=$((presses + 1))
    deadline=$((SECONDS + 3))
    while ((SECONDS < deadline)) && kill -0 "$program" 2>/dev/null && question_shown; do sleep 0.1; done
    question_shown && kill -0 "$program" 2>/dev/null && ((presses < 5)) || break
  done
  question_shown && kill -0 "$program" 2>/dev/null && fail "the question took none of $presses presses of Escape"
  deadline=$((SECONDS + 20))
  while ((SECONDS < deadline)) && kill -0 "$program" 2>/dev/null; do sleep 0.1; done
  kill -0 "$program" 2>/dev/null && fail "the program still runs 20 s after Escape on its question"
  reap_program
  [ "$code" -eq 0 ] || fail "the program exited with $code after Escape on its question"
}

# --- the steps ------------------------------------------------------------------------------

case "$step" in
  build)
    rm -rf "$work"
    mkdir -p "$work"
    "$package" "$build" "$out"
    "$package" --version "$old_version" "$build" "$work/old" >/dev/null
    [ "$version" != "$old_version" ] || fail "the project's version is the one the upgrade test calls older"
    make_prefix
    ;;

  contents)
    # Exactly the three files, in name order, dated with the commit, text with Windows line ends.
    python3 - "$zip" "$build/vestigon.exe" "$src/LICENSE" "$version" "$homepage" \
      "${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct)}" <<'EOF' || fail "the zip"
import sys, time, zipfile
path, exe, licence, version, homepage, epoch = sys.argv[1:]
errors = []
with zipfile.ZipFile(path) as z:
    names = [i.filename for i in z.infolist()]
    if names != ["LICENSE.txt", "README.txt", "vestigon.exe"]:
        errors.append(f"entries {names}")
    for i in z.infolist():
        if i.date_time != time.gmtime(int(epoch) // 2 * 2)[:6]:  # zip keeps even seconds
            errors.append(f"{i.filename} dated {i.date_time}")
    if z.read("vestigon.exe") != open(exe, "rb").read():
        errors.append("vestigon.exe is not the built program")
    for name in ("README.txt", "LICENSE.txt"):
        text = z.read(name)
        if text.count(b"\n") == 0 or text.count(b"\n") != text.count(b"\r\n") or text.count(b"\r") != text.count(b"\r\n"):
            errors.append(f"{name} has other line ends than CRLF")
    if z.read("LICENSE.txt").replace(b"\r\n", b"\n") != open(licence, "rb").read():
        errors.append("LICENSE.txt is not LICENSE")
    readme = z.read("README.txt").decode()
    for needed in (f"Vestigon {version}", "W / S", "A / D", "mouse", "Escape", homepage, "Vollbild?"):
        if needed not in readme:
            errors.append(f"README.txt does not say {needed!r}")
for e in errors:
    print("FAIL:", e, file=sys.stderr)
sys.exit(1 if errors else 0)
EOF
    (cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
    [ "$(cut -d' ' -f3 "$out/SHA256SUMS" | xargs)" = "$(basename "$setup") $(basename "$zip")" ] ||
      fail "SHA256SUMS lists $(cut -d' ' -f3 "$out/SHA256SUMS" | xargs)"

    # The installer: a 64-bit Windows program (Debian's Wine runs no other), with the program's icon
    # and its version.
    # Read from its headers: file(1)'s wording differs between releases.
    headers=$(x86_64-w64-mingw32-objdump -p "$setup") || fail "the installer is no PE file"
    grep -q 'file format pei-x86-64$' <<<"$headers" && grep -Eq '^Magic[[:space:]]+020b' <<<"$headers" &&
      grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" ||
      fail "the installer is not a 64-bit Windows GUI program: $(grep -E 'file format|^Magic|^Subsystem' <<<"$headers" | xargs)"
    python3 - "$setup" "$build/windows/vestigon.ico" "$version" <<'EOF' || fail "the installer's resources"
import struct, subprocess, sys
setup, ico, version = sys.argv[1:]
def resource(kind, name):
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}", setup],
                          capture_output=True, check=True).stdout
# An .ico's images are the RT_ICON resources' bytes; the installer must carry them all.
data = open(ico, "rb").read()
(count,) = struct.unpack_from("<H", data, 4)
images = set()
for n in range(count):
    size, offset = struct.unpack_from("<II", data, 6 + 16 * n + 8)
    images.add(data[offset:offset + size])
listed = subprocess.run(["wrestool", "-l", "--type=3", setup], capture_output=True, check=True, text=True).stdout
carried = {resource(3, line.split("--name=")[1].split()[0]) for line in listed.splitlines()}
errors = []
if images != carried:
    errors.append(f"its icons are not the program's ({len(carried & images)} of {len(images)} found)")
info = resource(16, 1).decode("utf-16-le", errors="replace")
for key, value in (("ProductName", "Vestigon"), ("ProductVersion", version)):
    at = info.find(key + "\0")
    found = info[at + len(key):].strip("\0").split("\0")[0] if at >= 0 else None
    if found != value:
        errors.append(f"{key} is {found!r}, not {value!r}")
for e in errors:
    print("FAIL:", e, file=sys.stderr)
sys.exit(1 if errors else 0)
EOF
    ;;

  reproducible)
    # Again from a copy of the build, made now (other file times), in another folder, time zone and
    # umask: the same bytes.
    rm -rf "$work/again"
    mkdir -p "$work/again/build/windows"
    cp "$build/vestigon.exe" "$build/CMakeCache.txt" "$work/again/build"
    cp "$build/windows/vestigon.ico" "$work/again/build/windows"
    (umask 077 && TZ=Pacific/Kiritimati "$package" "$work/again/build" "$work/again/out" >/dev/null)
    for name in "$(basename "$zip")" "$(basename "$setup")" SHA256SUMS; do
      cmp "$out/$name" "$work/again/out/$name" || fail "$name differs between two builds"
    done
    ;;

  install)
    session
    before=$(profile_files)
    run "$setup" /S
    [ "$rc" -eq 0 ] || fail "the silent install exited with $rc"

    # The files, and nothing else, in the per-user programs folder; the program as built.
    [ "$(listing "$default_dir")" = "LICENSE.txt README.txt uninstall.exe vestigon.exe" ] ||
      fail "installed: $(listing "$default_dir")"
    cmp "$build/vestigon.exe" "$default_dir/vestigon.exe" || fail "the installed program is not the built one"
    program_path=$(windows_path "$default_dir")\\vestigon.exe

    # The shortcut in the user's own Start menu, to the program and with its icon.
    lnk=$start_menu/Vestigon.lnk
    [ -f "$lnk" ] || fail "no Start-menu shortcut: $(listing "$start_menu")"
    expected="target=$program_path
workdir=$(windows_path "$default_dir")
icon=$program_path
iconindex=0"
    got=$(python3 "$here/lnk_fields.py" "$lnk")
    [ "$got" = "$expected" ] || fail "the shortcut has
$got
instead of
$expected"

    # The entry in the installed programs.
    installed_kb=$(($(cat "$default_dir"/* | wc -c) / 1024))
    while read -r name value; do
      got=$(reg_value "$name") || fail "the uninstall key has no $name"
      [ "$got" = "$value" ] || fail "$name is '$got', not '$value'"
    done <<EOF
DisplayName Vestigon
DisplayIcon $program_path,0
DisplayVersion $version
Publisher The Vestigon developers
URLInfoAbout $homepage
NoModify 0x1
NoRepair 0x1
InstallLocation $(windows_path "$default_dir")
EOF
    size=$(reg_value EstimatedSize) || fail "the uninstall key has no EstimatedSize"
    ((size >= installed_kb - 1 && size <= installed_kb + 1)) || fail "EstimatedSize is $size KB, the files $installed_kb KB"

    # Started as the shortcut starts it, the program asks its question and ends with 0 on Cancel.
    # (Through the shell, `start /wait` on a shortcut does not wait, so there would be no exit code.)
    cd "$default_dir"
    start_program "$program_path"
    cd "$work"
    wait_for_question
    cancel_question

    uninstall_to "$before"
    ;;

  upgrade)
    session
    before=$(profile_files)
    # An older version, installed elsewhere than the default: later versions go where it is.
    elsewhere=$local_appdata/Vestigon
    run "$old_setup" /S "/D=$(windows_path "$local_appdata")\\Vestigon"
    [ "$rc" -eq 0 ] && [ "$(reg_value DisplayVersion)" = "$old_version" ] || fail "the older version did not install"
    grep -q "^Vestigon $old_version" "$elsewhere/README.txt" || fail "the older version's files are not in place"

    for round in "over the older version" "over the same version"; do
      run "$setup" /S
      [ "$rc" -eq 0 ] || fail "installing $round exited with $rc"
      [ "$(reg_value DisplayVersion)" = "$version" ] || fail "installed $round, the version is $(reg_value DisplayVersion)"
      python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("README.txt"))' "$zip" |
        cmp - "$elsewhere/README.txt" || fail "installed $round, README.txt is not the new one"
      cmp "$build/vestigon.exe" "$elsewhere/vestigon.exe" || fail "installed $round, the program is not the new one"
      [ ! -e "$default_dir" ] || fail "installed $round, a second copy went to the default folder"
      [ "$(listing "$start_menu" 'Vestigon*')" = Vestigon.lnk ] ||
        fail "installed $round, the Start menu has $(listing "$start_menu")"
      [ "$(python3 "$here/lnk_fields.py" "$start_menu/Vestigon.lnk" | sed -n 's/^target=//p')" = \
        "$(windows_path "$elsewhere")\\vestigon.exe" ] || fail "installed $round, the shortcut points elsewhere"
    done

    uninstall_to "$before"
    ;;

  running)
    session
    before=$(profile_files)
    run "$setup" /S
    [ "$rc" -eq 0 ] || fail "the silent install exited with $rc"
    installed=$(profile_files)
    sums() { (cd "$default_dir" && sha256sum ./*) && sha256sum "$start_menu/Vestigon.lnk" && wine reg query "$uninstall_key" | tr -d '\r'; }
    state=$(sums)

    start_program "$default_dir/vestigon.exe"
    wait_for_question
    # Run in place (_?=) the uninstaller's exit code is the caller's to see; a running program must
    # stop it before it removes anything.
    run "$default_dir/uninstall.exe" /S "_?=$(windows_path "$default_dir")"
    [ "$rc" -ne 0 ] || fail "the uninstaller went ahead while the program ran"
    [ "$(profile_files)" = "$installed" ] && [ "$(sums)" = "$state" ] || fail "the refused uninstall changed the install"
    # Installing over it cannot replace the running program either.
    run "$setup" /S
    [ "$rc" -ne 0 ] || fail "the installer went ahead while the program ran"
    [ "$(profile_files)" = "$installed" ] && [ "$(sums)" = "$state" ] || fail "the refused install changed the install"

    # Once it has ended, both go ahead.
    cancel_question
    run "$setup" /S
    [ "$rc" -eq 0 ] || fail "installing after the program ended exited with $rc"
    uninstall_to "$before"
    ;;

  zip)
    session
    # Unpacked where a browser puts downloads, the program runs from there as it is.
    folder=$profile/Downloads/$(basename "$zip" .zip)
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$folder"
    start_program "$folder/vestigon.exe"
    wait_for_question
    cancel_question
    ;;

  *)
    fail "unknown step $step"
    ;;
esac
