#!/usr/bin/env bash
# Draws the thirteen 640 x 400 covers of the Learn guides with ImageMagick (our own drawings,
# released with the program under its licence). Run from this folder; the files are committed.
set -euo pipefail
q=(-quality 80 -strip)
win='fill #ffffff roundrectangle 120,60 520,340 14,14 fill #e4e8ee rectangle 120,60 520,92'
# open: a picture card beside a folder
convert -size 640x400 gradient:'#dfe9f5'-'#b9cde6' -draw "$win" \
  -fill '#9cc9ee' -draw 'rectangle 150,112 330,310' -fill '#5d7f4a' -draw 'polygon 150,310 150,240 220,190 290,250 330,220 330,310' \
  -fill '#f2b705' -draw 'roundrectangle 360,190 490,300 8,8' -fill '#e0a000' -draw 'rectangle 360,180 420,200' "${q[@]}" open.jpg
# tools: rail, bar and panels of a window
convert -size 640x400 gradient:'#e7e2f3'-'#c4b9e0' -draw "$win" \
  -fill '#3d4a5c' -draw 'rectangle 120,92 160,340' -fill '#8aa0ba' -draw 'rectangle 160,92 520,118' \
  -fill '#c9d3df' -draw 'rectangle 430,118 520,340' -fill '#9cc9ee' -draw 'rectangle 175,132 415,325' \
  -fill '#ffffff' -draw 'circle 140,120 148,120' -draw 'circle 140,150 148,150' -draw 'circle 140,180 148,180' "${q[@]}" tools.jpg
# layers: three stacked sheets
convert -size 640x400 gradient:'#e2f1ec'-'#b6dccd' \
  -fill '#2e6f40' -draw 'polygon 170,260 330,320 490,260 330,200' \
  -fill '#3f86c4' -draw 'polygon 170,210 330,270 490,210 330,150' \
  -fill '#f4d35e' -draw 'polygon 170,160 330,220 490,160 330,100' "${q[@]}" layers.jpg
# save: a disk and an arrow out to a flat copy
convert -size 640x400 gradient:'#f6e6d8'-'#e6c3a4' \
  -fill '#1f4e79' -draw 'roundrectangle 120,110 300,290 12,12' -fill '#dfe9f5' -draw 'rectangle 150,110 270,170' \
  -fill '#ffffff' -draw 'rectangle 150,210 270,290' -fill '#c0502e' -draw 'polygon 320,185 400,185 400,160 450,200 400,240 400,215 320,215' \
  -fill '#ffffff' -draw 'rectangle 470,120 560,280' -fill '#9cc9ee' -draw 'rectangle 480,130 550,230' "${q[@]}" save.jpg
# crop: a tilted horizon inside a crop frame
convert -size 640x400 gradient:'#9cc9ee'-'#e9f1f7' \
  -fill '#5d7f4a' -draw 'polygon 0,400 0,250 640,190 640,400' \
  -fill none -stroke '#ffffff' -strokewidth 6 -draw 'rectangle 130,80 510,320' \
  -stroke '#ffffff' -strokewidth 2 -draw 'line 257,80 257,320' -draw 'line 383,80 383,320' -draw 'line 130,160 510,160' -draw 'line 130,240 510,240' "${q[@]}" crop.jpg
# brighten: a dark room becoming light from left to right
convert -size 640x400 gradient:'#2a241d'-'#5a4a35' \( -size 320x400 gradient:'#f3e3c6'-'#c9a46b' \) -geometry +320+0 -composite \
  -fill '#ffffff' -draw 'rectangle 420,60 560,220' -fill '#8b5e34' -draw 'rectangle 60,250 580,270' \
  -fill none -stroke '#f2b705' -strokewidth 4 -draw 'line 320,0 320,400' "${q[@]}" brighten.jpg
# colour: colour swatches from dull to rich
convert -size 640x400 xc:'#f3f0ea' \
  -fill '#9a8f86' -draw 'circle 150,140 210,140' -fill '#8f9a86' -draw 'circle 150,270 210,270' \
  -fill '#e0342b' -draw 'circle 470,140 530,140' -fill '#3fa02c' -draw 'circle 470,270 530,270' \
  -fill '#f2b705' -draw 'polygon 380,205 330,165 330,185 270,185 270,225 330,225 330,245' "${q[@]}" colour.jpg
# spots: a face with a spot under a brush circle
convert -size 640x400 radial-gradient:'#f3d9c4'-'#b98a6b' \
  -fill '#e8b999' -draw 'ellipse 320,200 120,150 0,360' -fill '#8a4a3a' -draw 'circle 380,240 388,240' \
  -fill none -stroke '#ffffff' -strokewidth 4 -draw 'circle 380,240 410,240' "${q[@]}" spots.jpg
# repair: an old print with scratches
convert -size 640x400 radial-gradient:'#d8c7a8'-'#5a4a35' \
  -fill '#b59b77' -draw 'ellipse 320,200 90,120 0,360' \
  -stroke '#f4eee2' -strokewidth 3 -draw 'line 80,40 260,360' -draw 'line 470,30 560,200' -stroke none \
  -fill '#f4eee2' -draw 'circle 200,120 204,120' -draw 'circle 450,300 454,300' -colorspace Gray -fill '#704214' -tint 60 "${q[@]}" repair.jpg
# select: a dashed outline around a fruit
convert -size 640x400 xc:'#fafafa' \
  -fill '#e0342b' -draw 'circle 320,200 400,200' -fill '#5aa02c' -draw 'ellipse 340,115 25,12 -20,340' \
  -fill none -stroke '#1f1f1f' -strokewidth 3 -draw 'stroke-dasharray 12 8 circle 320,200 420,200' "${q[@]}" select.jpg
# background: a subject on a checkerboard
convert -size 320x200 pattern:checkerboard -scale 200% -fill '#f2b705' -draw 'ellipse 320,210 150,80 -20,340' \
  -fill '#5aa02c' -draw 'circle 470,150 500,150' "${q[@]}" background.jpg
# mask: two photos blended by a soft edge
convert -size 640x400 gradient:'#1f4e79'-'#7fb3d5' \( -size 640x400 gradient:'#f4d35e'-'#c0502e' \
  \( -size 400x640 gradient:'#ffffff'-'#000000' -rotate 90 -resize 640x400! \) -alpha off -compose CopyOpacity -composite \) \
  -compose Over -composite -fill '#ffffff' -draw 'circle 320,200 330,200' "${q[@]}" mask.jpg
# text: a title over a picture
convert -size 640x400 gradient:'#3f86c4'-'#9cc9ee' -fill '#2e6f40' -draw 'polygon 0,400 0,300 320,250 640,310 640,400' \
  -font DejaVu-Sans-Bold -fill '#ffffff' -pointsize 72 -gravity center -annotate +0-40 'Aa' \
  -fill none -stroke '#ffffff' -strokewidth 2 -draw 'rectangle 240,80 400,190' "${q[@]}" text.jpg
