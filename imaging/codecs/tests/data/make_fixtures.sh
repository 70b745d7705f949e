#!/usr/bin/env bash
# Rebuilds the GIF, ICO and BMP fixtures of the codec tests with ImageMagick (convert).
# The outputs are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/fixtures"

# A 7x5 reference picture: odd width (row padding), a few flat colours.
convert -size 7x5 xc:'#ff0000' \
  -fill '#0000ff' -draw 'rectangle 2,1 4,3' \
  -fill '#00ff00' -draw 'point 6,4' \
  -fill '#ffffff' -draw 'point 0,4' \
  +set date:create +set date:modify -define png:exclude-chunks=date,time reference.png

convert reference.png -type truecolor BMP3:bmp24.bmp
convert reference.png -type palette -colors 4 -define bmp:format=bmp3 -depth 4 BMP3:bmp4.bmp
convert reference.png -monochrome BMP3:bmp1.bmp

convert reference.png gif.gif
convert reference.png -transparent '#0000ff' gif-transparent.gif
convert -size 9x13 gradient:'#000000-#ff0000' -colors 16 -interlace GIF gif-interlaced.gif
# Three frames; the first is placed at +3+2 on a 12x10 screen.
convert -dispose none -delay 10 \
  \( -size 4x3 xc:'#00ff00' -set page 12x10+3+2 \) \
  \( -size 12x10 xc:'#ff0000' -set page 12x10+0+0 \) \
  \( -size 5x5 xc:'#0000ff' -set page 12x10+1+1 \) gif-animated.gif

# Icons as ImageMagick writes them: small entries as 32-bit bitmaps with AND masks,
# the 256 entry as PNG.
convert -size 16x16 xc:'#ff000080' -fill '#0000ffff' -draw 'rectangle 4,4 11,11' ico16.png
convert ico16.png \( ico16.png -resize 32x32 \) \( ico16.png -resize 256x256 \) icon-im.ico
rm ico16.png
