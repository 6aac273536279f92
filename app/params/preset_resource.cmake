# linecast_add_preset_resource(<target> TABLE <file> RESOURCE <name>
#                              LAST_ID <n> INIT_NAME <name>)
# Turns a preset table (see presets_to_xml.cmake for its form) into the XML
# preset file ":/presets/<RESOURCE>" compiled into <target>. Code of <target>
# calls Q_INIT_RESOURCE(<INIT_NAME>) before it reads the file.
function(linecast_add_preset_resource target)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/presets_to_xml.cmake)
  cmake_parse_arguments(P "" "TABLE;RESOURCE;LAST_ID;INIT_NAME" "" ${ARGN})
  get_filename_component(table ${P_TABLE} ABSOLUTE)
  set(xml ${CMAKE_CURRENT_BINARY_DIR}/${P_RESOURCE})
  add_custom_command(OUTPUT ${xml}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${table} -DOUTPUT=${xml} -DLAST_ID=${P_LAST_ID}
            -P ${script}
    DEPENDS ${table} ${script}
    COMMENT "Preset file ${P_RESOURCE}"
    VERBATIM)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${P_INIT_NAME}.qrc)
  file(CONFIGURE OUTPUT ${qrc} CONTENT
"<RCC>
  <qresource prefix=\"/presets\">
    <file alias=\"${P_RESOURCE}\">${xml}</file>
  </qresource>
</RCC>
")
  qt5_add_resources(rcc_sources ${qrc})
  target_sources(${target} PRIVATE ${rcc_sources})
endfunction()
