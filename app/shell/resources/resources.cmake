# The filter applications' own resources, compiled into each application
# (they register themselves when the program loads):
#   ":/appicon/Resources/<product>_<n>x<n>.png"  the application icon, in the
#       sizes 16 to 256, rendered from app_icon.svg at build time;
#   ":/cursors/slider_cursor.svg"                the spin boxes' slider cursor;
#   ":/fonts/Roboto-Regular.ttf"                 the style library's font, taken
#       from the Debian package fonts-roboto-unhinted when it is installed
#       (without it the library falls back to the font the system gives for
#       "Verdana").
# Defines linecast_png_icons() and the object library linecast_app_resources.

set(_app_res_dir "${CMAKE_CURRENT_LIST_DIR}")

add_executable(linecast_svg_to_png ${PROJECT_SOURCE_DIR}/tools/svg_to_png.cpp)
target_link_libraries(linecast_svg_to_png PRIVATE Qt5::Gui Qt5::Svg)
linecast_warnings(linecast_svg_to_png)

# linecast_png_icons(<entries var> SOURCE <svg> STEM <stem> DIR <build dir>
#                    PREFIX <resource folder> SIZES <n> ...)
# Renders <svg> at build time into <DIR>/<stem>_<n>x<n>.png for every size
# and appends their Qt resource entries ("<PREFIX>/<stem>_<n>x<n>.png") to
# <entries var>.
function(linecast_png_icons out)
  cmake_parse_arguments(I "" "SOURCE;STEM;DIR;PREFIX" "SIZES" ${ARGN})
  set(entries "${${out}}")
  foreach(size ${I_SIZES})
    set(name "${I_STEM}_${size}x${size}.png")
    add_custom_command(OUTPUT "${I_DIR}/${name}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${I_DIR}"
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
              $<TARGET_FILE:linecast_svg_to_png> "${I_SOURCE}" ${size} "${I_DIR}/${name}"
      DEPENDS linecast_svg_to_png "${I_SOURCE}"
      COMMENT "Icon ${name}"
      VERBATIM)
    string(APPEND entries "    <file alias=\"${I_PREFIX}/${name}\">${I_DIR}/${name}</file>\n")
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

get_property(_product GLOBAL PROPERTY LINECAST_PRODUCT_NAME)
string(REPLACE " " "" _icon_stem "${_product}")
set(_app_entries "")
linecast_png_icons(_app_entries SOURCE "${_app_res_dir}/app_icon.svg" STEM "${_icon_stem}"
  DIR "${CMAKE_CURRENT_BINARY_DIR}/appicon" PREFIX "appicon/Resources"
  SIZES 16 24 32 48 64 96 128 256)
string(APPEND _app_entries
  "    <file alias=\"cursors/slider_cursor.svg\">${_app_res_dir}/slider_cursor.svg</file>\n")

find_file(LINECAST_ROBOTO_FONT Roboto-Regular.ttf
  PATHS /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF /usr/share/fonts/truetype/roboto/hinted
  NO_DEFAULT_PATH)
if(LINECAST_ROBOTO_FONT)
  string(APPEND _app_entries "    <file alias=\"fonts/Roboto-Regular.ttf\">${LINECAST_ROBOTO_FONT}</file>\n")
else()
  message(STATUS "Roboto-Regular.ttf not found (fonts-roboto-unhinted): the applications use the fallback font")
endif()

file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/application.qrc"
  CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${_app_entries}  </qresource>\n</RCC>\n")
qt5_add_resources(_app_rcc "${CMAKE_CURRENT_BINARY_DIR}/application.qrc")
add_library(linecast_app_resources OBJECT ${_app_rcc})
target_link_libraries(linecast_app_resources PRIVATE Qt5::Core)
