# The style library's compiled-in resource tree, ":/Styles/<style>/" and
# ":/OldStyle/". Palettes are kept as they are; SVG pictures are made from the
# templates in templates/, one per style and state, at configure time; PNG
# pictures are made from the XPM sources by linecast_xpm_to_png at build time.
# Sets STYLE_RESOURCE_SOURCES for the library.

set(_res_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_gen_dir "${CMAKE_CURRENT_BINARY_DIR}/resources")
set(_qrc_entries "")
set(_png_outputs "")

set(STYLE_NAMES NorvoStyle DarkStyle MidStyle
  ModernStyle ModernGray ModernDarkShadow ModernLightShadow ModernMidShadow)

macro(_add_resource alias file)
  string(APPEND _qrc_entries "    <file alias=\"${alias}\">${file}</file>\n")
endmacro()

# _shade(<out var> <#rrggbb> <percent>): towards white for a positive percent,
# towards black for a negative one.
function(_shade out colour percent)
  set(result "#")
  foreach(offset 1 3 5)
    string(SUBSTRING "${colour}" ${offset} 2 hex)
    math(EXPR v "0x${hex}")
    if(percent GREATER 0)
      math(EXPR v "${v} + (255 - ${v}) * ${percent} / 100")
    else()
      math(EXPR v "${v} * (100 + ${percent}) / 100")
    endif()
    math(EXPR v "${v}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${v}" 2 -1 v)
    string(LENGTH "${v}" length)
    if(length LESS 2)
      set(v "0${v}")
    endif()
    string(APPEND result "${v}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# _svg(<template> <alias> [NAME=value ...]): the template with @NAME@ replaced.
function(_svg template alias)
  foreach(pair ${ARGN})
    string(FIND "${pair}" "=" at)
    string(SUBSTRING "${pair}" 0 ${at} name)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${pair}" ${at} -1 value)
    set(${name} "${value}")
  endforeach()
  configure_file("${_res_dir}/templates/${template}.svg.in" "${_gen_dir}/${alias}" @ONLY)
  _add_resource("${alias}" "${_gen_dir}/${alias}")
  set(_qrc_entries "${_qrc_entries}" PARENT_SCOPE)
endfunction()

# _png(<xpm source> <alias>)
function(_png xpm alias)
  set(png "${_gen_dir}/${alias}")
  get_filename_component(png_dir "${png}" DIRECTORY)
  add_custom_command(OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${png_dir}"
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:linecast_xpm_to_png> "${xpm}" "${png}"
    DEPENDS linecast_xpm_to_png "${xpm}"
    COMMENT "Picture ${alias}"
    VERBATIM)
  _add_resource("${alias}" "${png}")
  set(_qrc_entries "${_qrc_entries}" PARENT_SCOPE)
  list(APPEND _png_outputs "${png}")
  set(_png_outputs "${_png_outputs}" PARENT_SCOPE)
endfunction()

# Palettes of every style.
foreach(style ${STYLE_NAMES})
  foreach(file Standard.palette Extended.palette)
    _add_resource("Styles/${style}/${file}" "${_res_dir}/Styles/${style}/${file}")
  endforeach()
endforeach()

# Check boxes and radio buttons of the classic family, per state:
# box, frame and mark colours of normal, hovered, clicked and disabled
# (a flat list, three colours per state).
set(_indicator_NorvoStyle "#f6f6f6;#7d7d7d;#0a0a0a" "#ffffff;#555555;#0a0a0a"
                          "#c7c7c7;#555555;#0a0a0a" "#efefef;#c7c7c7;#909090")
set(_indicator_DarkStyle  "#2e2e2e;#8c8c8c;#e6e6e6" "#3a3a3a;#b4b4b4;#ffffff"
                          "#1e1e1e;#b4b4b4;#e6e6e6" "#333333;#4d4d4d;#6e6e6e")
set(_indicator_MidStyle   "#b4b4b4;#3c3c3c;#0a0a0a" "#c8c8c8;#1e1e1e;#0a0a0a"
                          "#8c8c8c;#1e1e1e;#0a0a0a" "#a0a0a0;#787878;#6e6e6e")
set(_state_endings "" "-hovered" "-clicked" "-disabled")
foreach(style NorvoStyle DarkStyle MidStyle)
  foreach(i RANGE 3)
    math(EXPR first "${i} * 3")
    list(SUBLIST _indicator_${style} ${first} 3 colours)
    list(GET colours 0 box)
    list(GET colours 1 frame)
    list(GET colours 2 ink)
    list(GET _state_endings ${i} ending)
    set(check "<path d=\"M3 6.5 L5.5 9 L10 3.5\" fill=\"none\" stroke=\"${ink}\" stroke-width=\"1.8\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>")
    set(dash "<rect x=\"3\" y=\"5.5\" width=\"7\" height=\"2\" fill=\"${ink}\"/>")
    set(dot "<circle cx=\"6.5\" cy=\"6.5\" r=\"2.8\" fill=\"${ink}\"/>")
    set(skin "Styles/${style}/skin")
    _svg(checkbox "${skin}/checkbox-normal${ending}.svg" "BOX=${box}" "FRAME=${frame}" "MARK=")
    _svg(checkbox "${skin}/checkbox-checked${ending}.svg" "BOX=${box}" "FRAME=${frame}" "MARK=${check}")
    _svg(checkbox "${skin}/checkbox-partial${ending}.svg" "BOX=${box}" "FRAME=${frame}" "MARK=${dash}")
    _svg(radiobutton "${skin}/radiobutton-normal${ending}.svg" "BOX=${box}" "FRAME=${frame}" "MARK=")
    _svg(radiobutton "${skin}/radiobutton-checked${ending}.svg" "BOX=${box}" "FRAME=${frame}" "MARK=${dot}")
  endforeach()
endforeach()

# Standard icons, the end of every icon fallback chain: NorvoStyle's folder
# only. Per icon its accent, edge and ink colours; hovered is lighter,
# clicked darker, disabled grey.
set(_std_icons
  "MessageBoxInformation;#3a7ccc;#1f5fa8;#ffffff"
  "MessageBoxQuestion;#3a9c5a;#237a3f;#ffffff"
  "MessageBoxWarning;#f2b233;#b57f12;#2a2a2a"
  "MessageBoxCritical;#d9443a;#a02a22;#ffffff"
  "to_parent;#e8c46a;#9a7a2a;#2a2a2a"
  "new_folder;#e8c46a;#9a7a2a;#2a2a2a"
  "view_detail;#f6f6f6;#555555;#555555"
  "view_thumb;#f6f6f6;#555555;#555555"
  "view_list;#7d7d7d;#555555;#555555"
  "arrow_back;#7d7d7d;#555555;#555555"
  "arrow_forward;#7d7d7d;#555555;#555555")
set(_i 0)
list(LENGTH _std_icons _count)
while(_i LESS _count)
  list(SUBLIST _std_icons ${_i} 4 fields)
  list(GET fields 0 icon)
  list(GET fields 1 accent)
  list(GET fields 2 edge)
  list(GET fields 3 ink)
  set(std "Styles/NorvoStyle/std/${icon}")
  _svg(${icon} "${std}-normal.svg" "ACCENT=${accent}" "EDGE=${edge}" "INK=${ink}")
  _shade(accent_light "${accent}" 30)
  _shade(edge_light "${edge}" 30)
  _svg(${icon} "${std}-normal-hovered.svg" "ACCENT=${accent_light}" "EDGE=${edge_light}" "INK=${ink}")
  _shade(accent_dark "${accent}" -20)
  _shade(edge_dark "${edge}" -20)
  _svg(${icon} "${std}-normal-clicked.svg" "ACCENT=${accent_dark}" "EDGE=${edge_dark}" "INK=${ink}")
  _svg(${icon} "${std}-normal-disabled.svg" "ACCENT=#d7d7d7" "EDGE=#a0a0a0" "INK=#f5f5f5")
  math(EXPR _i "${_i} + 4")
endwhile()

# Down arrows of the Modern styles: normal, checked and disabled ink. The
# checked arrow is drawn on the accent colour of a hot combo box.
set(_arrows_ModernStyle "#5a5a5a;#ffffff;#b4b4b4")
set(_arrows_ModernLightShadow "#5a5a5a;#ffffff;#b4b4b4")
set(_arrows_ModernGray "#3c3c3c;#ffffff;#8c8c8c")
set(_arrows_ModernMidShadow "#3c3c3c;#ffffff;#8c8c8c")
set(_arrows_ModernDarkShadow "#c8c8c8;#ffffff;#6e6e6e")
foreach(style ModernStyle ModernGray ModernDarkShadow ModernLightShadow ModernMidShadow)
  set(components "Styles/${style}/components")
  list(GET _arrows_${style} 0 ink)
  _svg(arrow_down "${components}/arrow_down-normal.svg" "INK=${ink}")
  list(GET _arrows_${style} 1 ink)
  _svg(arrow_down "${components}/arrow_down-checked.svg" "INK=${ink}")
  list(GET _arrows_${style} 2 ink)
  _svg(arrow_down "${components}/arrow_down-disabled.svg" "INK=${ink}")
endforeach()

# Raster skin of NorvoStyle: the size grip per state (dot and light colours)
# and the two handle tiles, whose palette entries 1 to 3 the look recolours.
set(_grip_states
  "statusbar-resizeico;#7d7d7d;#ffffff"
  "statusbar-resizeico-hover;#555555;#ffffff"
  "statusbar-resizeico-clicked;#0a0a0a;#ffffff"
  "statusbar-resizeico-disabled;#c7c7c7;#f5f5f5")
list(LENGTH _grip_states _count)
set(_i 0)
while(_i LESS _count)
  list(SUBLIST _grip_states ${_i} 3 fields)
  list(GET fields 0 name)
  list(GET fields 1 DOT)
  list(GET fields 2 LIGHT)
  configure_file("${_res_dir}/pictures/statusbar-resizeico.xpm.in" "${_gen_dir}/xpm/${name}.xpm" @ONLY)
  _png("${_gen_dir}/xpm/${name}.xpm" "Styles/NorvoStyle/skin/${name}.png")
  math(EXPR _i "${_i} + 3")
endwhile()
_png("${_res_dir}/pictures/toolbar-handle.xpm" "Styles/NorvoStyle/skin/toolbar-handle.png")
_png("${_res_dir}/pictures/toolbar-handle-simple.xpm" "Styles/NorvoStyle/skin/toolbar-handle-simple.png")

# The old style's slider.
foreach(brush slider_blue_brush slider_grey_brush slider_left_brush slider_right_brush slider_brush)
  _png("${_res_dir}/OldStyle/${brush}.xpm" "OldStyle/skin/${brush}.png")
endforeach()

set(_qrc "${_gen_dir}/styles.qrc")
file(CONFIGURE OUTPUT "${_qrc}" CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${_qrc_entries}  </qresource>\n</RCC>\n")
qt5_add_resources(STYLE_RESOURCE_SOURCES "${_qrc}")
