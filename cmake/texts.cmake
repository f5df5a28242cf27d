# The player's texts for the packages, from the one table the program takes its own from: each
# line `inline constexpr std::string_view kName = "text";` of texts/player_texts.h gives
# TASKMOLE_TEXT_kName, for configure_file.
set(TASKMOLE_TEXTS ${PROJECT_SOURCE_DIR}/texts/player_texts.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TASKMOLE_TEXTS})
set(text_line "^inline constexpr std::string_view (k[A-Za-z0-9]+) = \"([^\"]*)\";")
file(STRINGS ${TASKMOLE_TEXTS} text_lines ENCODING UTF-8 REGEX "${text_line}")
foreach(line IN LISTS text_lines)
  string(REGEX MATCH "${text_line}" _ "${line}")
  set(TASKMOLE_TEXT_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
if(NOT DEFINED TASKMOLE_TEXT_kGameName OR NOT DEFINED TASKMOLE_TEXT_kPrompt)
  message(FATAL_ERROR "no texts read from ${TASKMOLE_TEXTS}")
endif()
