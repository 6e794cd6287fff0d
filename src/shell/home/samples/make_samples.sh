#!/usr/bin/env bash
# Draws the seven sample pictures with ImageMagick and the poster builder (our own drawings, released with the program
# under its licence; no outside material). Run from this folder; the files are committed.
set -euo pipefail
q=(-quality 82 -strip)
convert -size 640x400 radial-gradient:'#f3d9c4'-'#6b4b3a' \
  -fill '#e8b999' -draw 'ellipse 320,170 70,90 0,360' -fill '#3a2a22' -draw 'ellipse 320,110 80,45 180,360' \
  -fill '#4b6a8a' -draw 'ellipse 320,400 160,120 180,360' "${q[@]}" "Portrait.jpg"
convert -size 640x400 xc:'#fafafa' \
  -fill '#e0342b' -draw 'circle 220,230 290,230' -fill '#f2b705' -draw 'ellipse 400,250 110,55 -20,340' \
  -fill '#5aa02c' -draw 'circle 520,220 565,220' -fill '#00000014' -draw 'ellipse 360,330 260,20 0,360' \
  "${q[@]}" "Fruit on white.jpg"
convert -size 640x400 gradient:'#9cc9ee'-'#e9f1f7' \
  -fill '#5d7f4a' -draw 'polygon 0,400 0,210 160,140 330,230 470,150 640,220 640,400' \
  -fill '#3f86c4' -draw 'polygon 260,400 330,260 360,260 420,400' "${q[@]}" "River valley.jpg"
convert -size 640x400 xc:'#efe3cf' \
  -fill '#c9a46b' -draw 'rectangle 0,280 640,400' -fill '#ffffff' -draw 'rectangle 420,40 600,230' \
  -fill '#8b5e34' -draw 'rectangle 120,250 420,270' -fill '#ffffff' -draw 'circle 200,245 230,245' \
  -fill '#6b3e1f' -draw 'rectangle 300,215 330,250' "${q[@]}" "Breakfast room.jpg"
convert -size 640x400 radial-gradient:'#d8c7a8'-'#5a4a35' \
  -fill '#b59b77' -draw 'ellipse 320,180 75,95 0,360' -fill '#3d3225' -draw 'ellipse 320,110 85,50 180,360' \
  -attenuate 0.6 +noise Gaussian -colorspace Gray -fill '#704214' -tint 60 "${q[@]}" "Old portrait.jpg"
convert -size 640x400 xc:'#2d3a40' \
  -fill '#c9c6b8' -draw 'ellipse 230,230 110,70 10,370' -fill '#9e9a8a' -draw 'ellipse 230,230 70,40 10,370' \
  -fill '#f5d33b' -draw 'ellipse 450,220 90,60 0,360' -fill '#fff3a6' -draw 'ellipse 450,220 60,38 0,360' \
  "${q[@]}" "Oysters and lemon.jpg"
# The poster is layered (a photo, a vibrance adjustment, a gradient fill, four text layers): the
# program's own writer builds it, so every layer opens as what it is. MAKE_POSTER names the built
# tool (ninja make_poster_sample; build-test/src/shell/home/make_poster_sample by default).
"${MAKE_POSTER:-../../../../build-test/src/shell/home/make_poster_sample}" "River days poster.psd"
convert "River days poster.psd[0]" -resize 480x600 "${q[@]}" "River days poster thumbnail.jpg"
ls -la
