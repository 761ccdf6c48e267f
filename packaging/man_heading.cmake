# cmake -DIN=page -DOUT=page -DDATE=YYYY-MM-DD -DSOURCE="sorvel-t17k 1.1" -P man_heading.cmake
# Copies a manual page with the date and source of its .TH heading replaced.
file(READ ${IN} page)
set(page "\n${page}")
set(heading "\n\\.TH ([^ \n]+) ([0-9]+) \"[^\"\n]*\" \"[^\"\n]*\"")
if(NOT page MATCHES "${heading}")
  message(FATAL_ERROR "${IN}: no .TH heading with a date and a source")
endif()
string(REGEX REPLACE "${heading}" "\n.TH \\1 \\2 \"${DATE}\" \"${SOURCE}\"" page "${page}")
string(SUBSTRING "${page}" 1 -1 page)
file(WRITE ${OUT} "${page}")
