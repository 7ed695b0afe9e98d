# Joins SVG icons side by side into one SVG strip, in the order given.
#   cmake -DOUT=strip.svg -DCELL=22 -DHEIGHT=24 -DSHIFT=1 -DICONS="a.svg;b.svg"
#         -P IconStrip.cmake
# Every icon is drawn on a HEIGHT x HEIGHT grid; its cell in the strip is CELL
# units wide and shows the grid from SHIFT to SHIFT + CELL. The content of each
# icon's <svg> element is copied as it stands, so icons must not use ids.
foreach(var OUT CELL HEIGHT SHIFT ICONS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "IconStrip.cmake needs ${var}")
  endif()
endforeach()
list(LENGTH ICONS count)
math(EXPR width "${CELL} * ${count}")
set(body "")
set(x 0)
foreach(icon IN LISTS ICONS)
  file(READ ${icon} text)
  string(FIND "${text}" "<svg" start)
  if(start LESS 0)
    message(FATAL_ERROR "${icon}: no <svg> element")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" ">" open)
  math(EXPR open "${open} + 1")
  string(SUBSTRING "${text}" ${open} -1 text)
  string(FIND "${text}" "</svg>" close REVERSE)
  if(close LESS 0)
    message(FATAL_ERROR "${icon}: no </svg>")
  endif()
  string(SUBSTRING "${text}" 0 ${close} text)
  math(EXPR left "${x} - ${SHIFT}")
  # The clip keeps an icon inside its own cell.
  string(APPEND body
    "<svg x=\"${x}\" y=\"0\" width=\"${CELL}\" height=\"${HEIGHT}\" "
    "viewBox=\"${SHIFT} 0 ${CELL} ${HEIGHT}\">${text}</svg>\n")
  math(EXPR x "${x} + ${CELL}")
endforeach()
file(WRITE ${OUT}
  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${width}\" height=\"${HEIGHT}\" "
  "viewBox=\"0 0 ${width} ${HEIGHT}\">\n${body}</svg>\n")
