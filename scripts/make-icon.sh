#!/bin/sh
# Draws the program's icon, app/valdoric.ico: the four SEIR curves in their
# chart colours on white, drawn afresh for each size (16, 32 and 48 pixels)
# so that they stay apart and readable even in a window's caption. Needs
# ImageMagick; the icon is kept in the repository, so builds do not run this.
# With --web DIR it draws only the web page's icons (192 and 512 pixels, as
# its manifest asks) into DIR: the page's build runs that.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The height (0 to 1) of curve $2 at the fraction t of the span, in awk:
# S falls, R rises, E and I rise and fall, E ahead of I.
SHAPES='
function height(which, t,    s) {
    s = 1 / (1 + exp((t - 0.62) * 14))
    if (which == "S") return s
    if (which == "R") return 1 - s
    if (which == "E") return 0.35 * exp(-((t - 0.25) / 0.13) ^ 2)
    return 0.55 * exp(-((t - 0.58) / 0.15) ^ 2)
}'

# Points "x,y x,y ..." of one curve on a size x size canvas with a margin.
curve() {
    awk -v size="$1" -v which="$2" "$SHAPES"'
    BEGIN {
        margin = size / 8; width = size - 2 * margin - 1; height_px = size - 2 * margin - 1
        for (n = 0; n <= size; n++) {
            t = n / size
            printf "%.2f,%.2f ", margin + t * width, margin + (1 - height(which, t)) * height_px
        }
    }'
}

# The 16-pixel image pixel by pixel: one pixel of each curve per column,
# joined upright to the next column's, so that no line smears into two.
pixels() {
    awk -v which="$1" "$SHAPES"'
    BEGIN {
        previous = -1
        for (x = 1; x <= 14; x++) {
            y = int(1.5 + (1 - height(which, (x - 1) / 13)) * 12)
            from = previous < 0 ? y : (previous < y ? previous + 1 : (previous > y ? previous - 1 : y))
            for (k = (from < y ? from : y); k <= (from < y ? y : from); k++) {
                printf "point %d,%d ", x, k
            }
            previous = y
        }
    }'
}

# The web page's icons, the same curves at 192 and 512 pixels.
if [ "${1:-}" = "--web" ]; then
    mkdir -p "$2"
    for size in 192 512; do
        last=$((size - 1))
        stroke=$((size / 24))
        convert -size "${size}x$size" xc:white -fill none -strokewidth "$stroke" \
            -stroke '#808080' -draw "polyline 0,0 0,$last $last,$last" \
            -stroke black -draw "polyline $(curve $size S)" \
            -stroke green -draw "polyline $(curve $size R)" \
            -stroke blue -draw "polyline $(curve $size E)" \
            -stroke red -draw "polyline $(curve $size I)" \
            "PNG32:$2/icon-$size.png"
    done
    exit 0
fi

convert -size 16x16 xc:white \
    -fill '#808080' -draw "line 0,0 0,15" -draw "line 0,15 15,15" \
    -fill black -draw "$(pixels S)" -fill green -draw "$(pixels R)" \
    -fill blue -draw "$(pixels E)" -fill red -draw "$(pixels I)" \
    "PNG32:$work/icon-16.png"
for size in 32 48; do
    last=$((size - 1))
    convert -size "${size}x$size" xc:white -fill none -strokewidth 2 \
        -stroke '#808080' -draw "polyline 0,0 0,$last $last,$last" \
        -stroke black -draw "polyline $(curve $size S)" \
        -stroke green -draw "polyline $(curve $size R)" \
        -stroke blue -draw "polyline $(curve $size E)" \
        -stroke red -draw "polyline $(curve $size I)" \
        "PNG32:$work/icon-$size.png"
done
convert "$work/icon-16.png" "$work/icon-32.png" "$work/icon-48.png" "$root/app/valdoric.ico"
# Enlarged views for a person to look at.
mkdir -p "$root/build"
for size in 16 32 48; do
    convert "$work/icon-$size.png" -filter point -resize 800% "$root/build/icon-$size-x8.png"
done
echo "wrote $root/app/valdoric.ico"
