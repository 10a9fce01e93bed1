#!/usr/bin/env bash
# Unpacks the test kit of make dist into a fresh folder whose path has a
# space and Slovak letters, "ľ" among them, which the Western code page
# lacks (as a profile such as "C:\Users\Ľubica" has), runs its
# run-tests.cmd there under Wine's own cmd for the 64-bit build, and checks
# results.txt and its last line, and that the remembered time and the
# registry are as they were before. A short filter: the whole tiers have
# run already.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$ROOT"
version=${1:?version}
# A prefix of its own, which the kit may change and put back as it would a user's.
export WINEPREFIX="$ROOT/build/wineprefix-kit"

if [[ -z ${HALVETOR_ON_DISPLAY:-} ]]; then
  HALVETOR_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
# The kit runs only the 64-bit build here: its prefix needs no 32-bit side.
X86_MODE=none
wine_prefix_ready
started=$SECONDS
# A user's Slovak locale: paths and texts in UTF-8 reach Wine whole.
export LC_ALL=sk_SK.UTF-8

folder="$ROOT/build/kit-run/Skúška ľ kit"
rm -rf "$ROOT/build/kit-run"
mkdir -p "$folder"
unzip -q "build/dist/Halvetor-$version-tests.zip" -d "$folder"

reg() { "$WINE64" reg "$@" 2>/dev/null | tr -d '\r'; }
time_key='HKCU\Software\Dravelo\Halvetor\Cas'
reg add "$time_key" /v Hodnota /t REG_SZ /d '0:07:00' /f >/dev/null
reg delete 'HKCU\Software\HalvetorTests' /f >/dev/null || true

# One test or a few from each program: a Windows-only check among them, whose
# skip must give its reason, and a countdown that writes the remembered time.
filter='Startup.*:BuiltExecutable.*:SavedRegistry.*:RememberedTime.StoresTheTimeText*'
filter+=':ProgramListTest.ListsItsOwnWindow*:DropDownWidthTest.EveryEntryFits*:MainWindow.PaintsSkyBlue*'
filter+=':*OnWindows*:ShownHalvetor.*:HalvetorAtTheMachinesScale.*:Countdown.EndsThePickedProgram*'
# And those that read back what their program wrote beside them, by the folder's whole path.
filter+=':*KeepsItsWork*'
cmd_file=$("$WINE64" winepath -w "$folder/run-tests.cmd" | tr -d '\r')
echo "== kit: $cmd_file under Wine's cmd, x64 build, $filter"
status=0
# From another folder: the kit finds its own.
# The speed figures in one round: that they are there, not what they are.
(cd "$ROOT/build" && HALVETOR_KIT_BUILDS=x64 HALVETOR_KIT_FILTER="$filter" HALVETOR_KIT_NO_PAUSE=1 \
  HALVETOR_KIT_SPEED_ROUNDS=1 "$WINE64" cmd /c "$cmd_file") || status=$?
# The watcher ends right after the runner; nothing else may be left.
timeout 30 wineserver -w 2>/dev/null || { echo "== kit: programs left running"; wineserver -k; status=1; }

fail() {
  echo "== kit: $*"
  status=1
}
results="$folder/results.txt"
if [[ ! -f $results ]]; then
  fail "no results.txt in $folder"
  exit 1
fi
echo "== kit: the head of results.txt"
sed -n '1,12p' "$results" | tr -d '\r' | sed 's/^\xef\xbb\xbf//'
text=$(tr -d '\r' <"$results")
[[ $(head -c 3 "$results" | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "results.txt has no byte order mark"
grep -q $'\r$' "$results" || fail "results.txt has no CR LF line ends"
for want in "Kit folder: ${cmd_file%run-tests.cmd}" 'Windows: ' 'Bitness: 64-bit Windows' 'Monitors: 1' \
  'Locale: sk-SK' 'Time format: H:mm:ss (24-hour clock' 'Date and time: ' \
  'Windows only: ' 'and the tests'"'"' own keys: put back as found.'; do
  grep -qF -- "$want" <<<"$text" || fail "results.txt lacks \"$want\""
done
for program in "$folder"/x64/win/bin/*_test.exe "$folder/x64/win/bin/e2e_driver.exe"; do
  name=$(basename "$program")
  grep -qE "^== x64 $name: [0-9]+ passed, 0 failed" <<<"$text" || fail "results.txt has no passing summary for $name"
done
# The Speed section: both settings, each with the windows measured among and every ratio.
grep -qE '^Speed of the x64 build \([0-9]+ s; ' <<<"$text" || fail "results.txt has no Speed section"
for setting in 'On the desktop as it is' 'Among a crowd of the kit'"'"'s own, 40 programs x 15 windows'; do
  grep -qE "^$setting[^:]*: [0-9]+ top-level windows, [0-9]+ titled; Halvetor listed [1-9][0-9]* entries" \
    <<<"$text" || fail "the Speed section lacks \"$setting\" with its windows"
done
for ratio in 'refresh by its command/floor' 'refresh by a click/floor' 'refresh by F5/floor' \
  'refresh with nothing changed/floor' 'start with the full list/(one-window start + floor)' \
  'start with the full list/(one-window start with visual styles + floor)'; do
  found=$(grep -cF "    ratio $ratio: " <<<"$text" || true)
  measured=$(grep -F "    ratio $ratio: " <<<"$text" | grep -cE ': [0-9]+\.[0-9]{2}  \(rounds: p10 ' || true)
  ((found == 2 && measured == 2)) || fail "the Speed section has $measured of 2 \"$ratio\" ratios measured"
done
last=$(tail -n 1 <<<"$text")
[[ $last =~ ^[1-9][0-9]*\ passed,\ 0\ failed$ ]] || fail "results.txt ends with \"$last\""
((status == 0)) || fail "run-tests.cmd failed"

[[ $(reg query "$time_key" /v Hodnota) == *'0:07:00'* ]] || fail "the remembered time was not put back"
if reg query 'HKCU\Software\HalvetorTests' >/dev/null; then fail "the tests' own keys were left behind"; fi
[[ ! -e $folder/saved-registry.txt ]] || fail "the saved registry state was left behind"
reg delete "$time_key" /f >/dev/null || true
wineserver -k 2>/dev/null || true
echo "== kit: $last; $((SECONDS - started)) s"
exit "$status"
