#!/usr/bin/env bash
# stegdrop beside stegosuite and stepic, in one run on this machine.
#   bash bench/peers/run.sh            (as root on Debian 12)
# Installs the peers (Debian packages), builds stegdrop if needed, makes the
# carriers and secrets, then for every tool, carrier and secret hides and
# reveals once, timing each step with /usr/bin/time (wall seconds, peak
# resident memory). Prints a Markdown table.
#
# stegdrop runs under its default key (payload stored plain); stegosuite
# always enciphers under the key given; stepic has no key.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh peers
[[ -x build/cli/stegdrop ]] || { bash scripts/build.sh >/dev/null; }
stegdrop="$PWD/build/cli/stegdrop"
python=/usr/bin/python3   # Debian's, which has PIL for stepic and the inputs

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
"$python" bench/peers/make_inputs.py "$work/in"

# measure LOG CMD...: runs CMD in the current folder; LOG gets "seconds kib".
measure() {
  local log=$1
  shift
  /usr/bin/time -o "$log" -f '%e %M' "$@" >"$log.out" 2>&1
}
cell() { awk '{ printf "%.2f s, %.0f MiB", $1, $2 / 1024 }' "$1"; }
# The tool's last words: the last line of its output, colours removed.
said() { sed -e 's/\x1b\[[0-9;]*m//g' -e '/^Command exited/d' -e '/^ *$/d' "$1" | tail -n 1 | cut -c1-70; }

hide() {  # tool carrier secret: in the current folder, writes stego.png
  case $1 in
    stegdrop) measure hide.time "$stegdrop" hide "$2" "$3" && mv "out-$2" stego.png ;;
    stegosuite) measure hide.time stegosuite embed -k benchkey -f "$3" -o stego.png "$2" &&
      [[ -s stego.png ]] && ! grep -q 'Error' hide.time.out ;;
    stepic) measure hide.time stepic -e -i "$2" -t "$3" -o stego.png ;;
  esac
}
reveal() {  # tool secret: in folder r/, writes r/revealed
  case $1 in
    stegdrop) (cd r && measure ../reveal.time "$stegdrop" reveal stego.png && mv "out-$2" revealed) ;;
    stegosuite) (cd r && measure ../reveal.time stegosuite extract -k benchkey stego.png && mv "$2" revealed) ;;
    stepic) (cd r && measure ../reveal.time stepic -d -i stego.png -o revealed) ;;
  esac
}

# The largest secret each tool accepts for a carrier, by the tool's own rule.
pixels() { "$python" -c 'import sys; from PIL import Image; w, h = Image.open(sys.argv[1]).size; print(w * h)' "$1"; }
largest() {  # tool carrier secret-name
  local n
  case $1 in
    # pixels - 1 and (file size - 31) / 4 bound the payload; the payload adds
    # two markers, the separator, the name and the end marker to the secret.
    stegdrop)
      local size; size=$(stat -c %s "$work/in/$2")
      n=$(( $(pixels "$work/in/$2") - 1 ))
      (( (size - 31) / 4 < n )) && n=$(( (size - 31) / 4 ))
      echo "$(( n - 11 - 13 - 7 - ${#3} )) B (rule)" ;;
    stegosuite) stegosuite capacity "$work/in/$2" 2>&1 | sed -n 's/^Capacity: \(.*\)/\1 (its capacity command)/p' ;;
    # three pixels a byte, RGB or RGBA images only.
    stepic)
      if "$python" -c 'import sys; from PIL import Image; sys.exit(Image.open(sys.argv[1]).mode not in ("RGB", "RGBA", "CMYK"))' "$work/in/$2"
      then echo "$(( $(pixels "$work/in/$2") / 3 )) B (rule)"; else echo "0 (RGB, RGBA or CMYK only)"; fi ;;
  esac
}

echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC'); machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1), $(free -g | awk '/Mem:/ {print $2}') GiB; load average at the start: $(cut -d' ' -f1 /proc/loadavg)"
echo "- stegosuite $(dpkg-query -W -f='${Version}' stegosuite), stepic $(dpkg-query -W -f='${Version}' stepic), stegdrop $(git rev-parse --short HEAD)"
echo
echo "| tool | carrier | secret | hide | reveal | byte for byte | largest secret for the carrier |"
echo "|---|---|---|---|---|---|---|"
for carrier in photo.png palette.png; do
  for secret in notes.txt random.bin; do
    for tool in stegdrop stegosuite stepic; do
      run="$work/$tool-$carrier-$secret"
      mkdir -p "$run/r"
      cp "$work/in/$carrier" "$work/in/$secret" "$run/"
      cd "$run"
      hiding="refused"; revealing="-"; same="-"
      if hide "$tool" "$carrier" "$secret"; then
        hiding=$(cell hide.time)
        cp stego.png r/
        if reveal "$tool" "$secret"; then
          revealing=$(cell reveal.time)
          if cmp -s r/revealed "$secret"; then same=yes; else same=no; fi
        else
          revealing="failed: $(said reveal.time.out)"
        fi
      else
        hiding="refused: $(said hide.time.out)"
      fi
      cd - >/dev/null
      echo "| $tool | $carrier | $secret | $hiding | $revealing | $same | $(largest "$tool" "$carrier" "$secret") |"
      rm -rf "$run"
    done
  done
done
