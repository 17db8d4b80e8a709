# Joins the atlas page's template with its scripts into one HTML file, each
# script inline and classic (a page opened from file:// loads no module
# files and may not fetch()). The coefficient set is left to "ionmap atlas",
# which puts it where the template says <!--IONOPLAN-SET-->.
#
#   cmake -DPAGE=page.html -DSCRIPTS="a.js;b.js" -DWORLD=countries-110m.json
#         -DPAGE_SCRIPT=atlas.js -DOUT=atlas.html -P join_page.cmake
foreach(name PAGE SCRIPTS WORLD PAGE_SCRIPT OUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "join_page.cmake: ${name} is not given")
  endif()
endforeach()

# One inline script; a text that would end the script element early is an
# error rather than a broken page.
function(inline_script out_var text origin)
  string(FIND "${text}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "join_page.cmake: ${origin} holds </script and cannot be put inline")
  endif()
  set(${out_var} "<script>\n${text}\n</script>\n" PARENT_SCOPE)
endfunction()

file(READ "${PAGE}" page)
set(libraries "")
foreach(script IN LISTS SCRIPTS)
  file(READ "${script}" text)
  inline_script(part "${text}" "${script}")
  string(APPEND libraries "${part}")
endforeach()
# Natural Earth's countries at 1:110 million (npm world-atlas), TopoJSON.
file(READ "${WORLD}" world)
inline_script(part "window.IONOPLAN_WORLD = ${world};" "${WORLD}")
string(APPEND libraries "${part}")
file(READ "${PAGE_SCRIPT}" text)
inline_script(page_part "${text}" "${PAGE_SCRIPT}")

foreach(marker "<!--IONOPLAN-LIBRARIES-->" "<!--IONOPLAN-SET-->" "<!--IONOPLAN-PAGE-->")
  string(FIND "${page}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "join_page.cmake: ${PAGE} lacks the line ${marker}")
  endif()
endforeach()
string(REPLACE "<!--IONOPLAN-LIBRARIES-->" "${libraries}" page "${page}")
string(REPLACE "<!--IONOPLAN-PAGE-->" "${page_part}" page "${page}")
file(WRITE "${OUT}.part" "${page}")
file(RENAME "${OUT}.part" "${OUT}")
