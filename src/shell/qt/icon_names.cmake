# The icons the program embeds: every name of the shell's and the application's lists, and the
# toolkit pack's own icons (the toolkit answers for these paths when no own icon has them).
set(LUMARA_OWN_ICONS
  align-center-horizontal align-center-vertical bandage blend blinds brush-cleaning check
  bot chevron-down circle-alert circle-dashed circle-plus circle-question-mark circle clock compass
  contrast copy crop download droplet droplets eraser eye file-image flip-horizontal-2
  flip-vertical-2 folder-open folder-plus folder frame gauge graduation-cap hand
  hard-drive-download hexagon house image-plus image keyboard lasso-select lasso layers
  layout-grid layout-template lightbulb link-2 link list-ordered lock-keyhole lock-open lock mail menu
  minus monitor moon mouse-pointer-2 move package paint-bucket paintbrush palette panel-top
  pen-tool pencil pipette plus redo-2 replace rotate-ccw rotate-cw save scaling scan-face search
  shapes sliders-horizontal smartphone sparkles spline square-check square-dashed-mouse-pointer
  square-dashed square-minus square-plus square-round-corner square squares-intersect stamp
  sun-moon sun text-align-center text-align-end text-align-start trash triangle tv type undo-2
  unlink wand-sparkles wand x zoom-in)
set(LUMARA_PACK_ICONS
  book-open bot check chevron-down chevron-up chevron-left chevron-right chevrons-up-down circle-alert circle-check copy
  ellipsis external-link eye folder
  folder-open frame info minus moon palette play plus redo-2 replace rotate-cw search square sun
  undo-2)
# The toolkit pack's closed eye, for the layer list's hidden rows.
list(APPEND LUMARA_PACK_ICONS eye-off)
# The file dialog's and the program style's own (a plain file, the list view).
list(APPEND LUMARA_OWN_ICONS file list)
