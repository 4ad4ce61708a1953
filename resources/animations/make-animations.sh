#!/usr/bin/env bash
# Draws the program's built-in busy animations (animated GIFs, 48 x 48, 8 frames) with
# ImageMagick: a dot circling around a letter that names the animation.
set -euo pipefail
cd "$(dirname "$0")"
draw() {
  local name=$1 letter=$2 colour=$3 frames=()
  for i in 0 1 2 3 4 5 6 7; do
    local a x y
    a=$(echo "$i * 45" | bc)
    x=$(echo "24 + 16 * c($a * 3.14159 / 180)" | bc -l)
    y=$(echo "24 + 16 * s($a * 3.14159 / 180)" | bc -l)
    convert -size 48x48 xc:none -fill "$colour" -draw "circle ${x%.*},${y%.*} $(( ${x%.*} + 4 )),${y%.*}" \
      -fill gray40 -gravity center -font DejaVu-Sans -pointsize 16 -annotate 0 "$letter" "frame$i.png"
    frames+=("frame$i.png")
  done
  convert -delay 10 -loop 0 -dispose background "${frames[@]}" "$name.gif"
  rm -f "${frames[@]}"
}
draw FindFolder D '#2a7ab0'
draw FindFile F '#2a7ab0'
draw FindComputer C '#2a7ab0'
draw CopyFiles M '#3a9a3a'
draw CopyFile m '#3a9a3a'
draw RecycleFile R '#b07a2a'
draw EmptyRecycle E '#b07a2a'
draw DeleteFile X '#b03a3a'
