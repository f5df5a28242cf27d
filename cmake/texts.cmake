# The player's texts for the packages, from the tables the program takes its own from
# (texts/player_texts.h): a line `inline constexpr std::string_view kName = "text";` gives
# TASKMOLE_TEXT_kName; a line `    .name = "text",` of the table of language xx gives
# TASKMOLE_TEXT_xx_name. TASKMOLE_LANGUAGES lists the tables' languages in their order, and
# TASKMOLE_TEXTS_DESKTOP and TASKMOLE_TEXTS_METAINFO_* the lines of every language but English
# (the packages' own) for the menu entry and the AppStream data.
set(TASKMOLE_TEXTS ${PROJECT_SOURCE_DIR}/texts/player_texts.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TASKMOLE_TEXTS})
set(shared_line "^inline constexpr std::string_view (k[A-Za-z0-9]+) = \"([^\"]*)\";")
set(table_start "^inline constexpr PlayerTexts k[A-Za-z0-9]+ = {")
set(table_line "^    \\.([a-zA-Z0-9]+) = \"([^\"]*)\",")
file(STRINGS ${TASKMOLE_TEXTS} text_lines ENCODING UTF-8
  REGEX "(${shared_line})|(${table_start})|(${table_line})")
set(TASKMOLE_LANGUAGES)
set(table_language)
foreach(line IN LISTS text_lines)
  if(line MATCHES "${shared_line}")
    set(TASKMOLE_TEXT_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(line MATCHES "${table_start}")
    set(table_language)
  elseif(line MATCHES "${table_line}")
    if(CMAKE_MATCH_1 STREQUAL "language")
      set(table_language ${CMAKE_MATCH_2})
      list(APPEND TASKMOLE_LANGUAGES ${table_language})
    elseif(NOT table_language)
      message(FATAL_ERROR "${TASKMOLE_TEXTS}: a table's .language is not its first line")
    else()
      set(TASKMOLE_TEXT_${table_language}_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
  endif()
endforeach()
if(NOT "en" IN_LIST TASKMOLE_LANGUAGES OR NOT DEFINED TASKMOLE_TEXT_en_prompt
   OR NOT DEFINED TASKMOLE_TEXT_kAppTitle)
  message(FATAL_ERROR "no texts read from ${TASKMOLE_TEXTS}")
endif()

# The XML of the AppStream data: its texts are quoted.
function(taskmole_xml_text out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
foreach(field appName summary aboutPlay aboutScores)
  taskmole_xml_text(TASKMOLE_XML_en_${field} "${TASKMOLE_TEXT_en_${field}}")
endforeach()
set(TASKMOLE_TEXTS_DESKTOP_NAME)
set(TASKMOLE_TEXTS_DESKTOP_COMMENT)
set(TASKMOLE_TEXTS_METAINFO_NAME)
set(TASKMOLE_TEXTS_METAINFO_SUMMARY)
set(TASKMOLE_TEXTS_METAINFO_PLAY)
set(TASKMOLE_TEXTS_METAINFO_SCORES)
foreach(language IN LISTS TASKMOLE_LANGUAGES)
  if(language STREQUAL "en")
    continue()
  endif()
  string(APPEND TASKMOLE_TEXTS_DESKTOP_NAME "\nName[${language}]=${TASKMOLE_TEXT_${language}_appName}")
  string(APPEND TASKMOLE_TEXTS_DESKTOP_COMMENT
    "\nComment[${language}]=${TASKMOLE_TEXT_${language}_comment}")
  foreach(field appName summary aboutPlay aboutScores)
    taskmole_xml_text(${field} "${TASKMOLE_TEXT_${language}_${field}}")
  endforeach()
  string(APPEND TASKMOLE_TEXTS_METAINFO_NAME "\n  <name xml:lang=\"${language}\">${appName}</name>")
  string(APPEND TASKMOLE_TEXTS_METAINFO_SUMMARY
    "\n  <summary xml:lang=\"${language}\">${summary}</summary>")
  string(APPEND TASKMOLE_TEXTS_METAINFO_PLAY "\n    <p xml:lang=\"${language}\">${aboutPlay}</p>")
  string(APPEND TASKMOLE_TEXTS_METAINFO_SCORES
    "\n    <p xml:lang=\"${language}\">${aboutScores}</p>")
endforeach()
