# The Windows program: the game on user32, gdi32 and kernel32, with its icon, version and manifest.
enable_language(RC)
include(${PROJECT_SOURCE_DIR}/cmake/wine.cmake)

set(TASKMOLE_WIN32_DIR ${PROJECT_SOURCE_DIR}/desktop/win32)
file(GLOB TASKMOLE_WIN32_SOURCES CONFIGURE_DEPENDS ${TASKMOLE_WIN32_DIR}/*.cpp)
list(FILTER TASKMOLE_WIN32_SOURCES EXCLUDE REGEX "/(main|icon_ico)\\.cpp$")
add_library(taskmole_win32 STATIC ${TASKMOLE_WIN32_SOURCES})
target_link_libraries(taskmole_win32 PUBLIC taskmole_core user32 gdi32 winmm)

# The icon's .ico, made from its pixel map by a tool that runs on the building machine.
find_program(TASKMOLE_HOST_CXX NAMES g++ c++ REQUIRED)
set(TASKMOLE_ICON_TOOL_SOURCES ${TASKMOLE_WIN32_DIR}/icon_ico.cpp
  ${PROJECT_SOURCE_DIR}/forms/icon.cpp ${PROJECT_SOURCE_DIR}/desktop/picture.cpp)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/host/icon_ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host
  COMMAND ${TASKMOLE_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -Werror -I${PROJECT_SOURCE_DIR}
    ${TASKMOLE_ICON_TOOL_SOURCES} -o ${PROJECT_BINARY_DIR}/host/icon_ico
  DEPENDS ${TASKMOLE_ICON_TOOL_SOURCES} ${PROJECT_SOURCE_DIR}/forms/pictures.h
    ${PROJECT_SOURCE_DIR}/desktop/picture.h)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/taskmole.ico
  COMMAND ${PROJECT_BINARY_DIR}/host/icon_ico ${PROJECT_BINARY_DIR}/taskmole.ico
  DEPENDS ${PROJECT_BINARY_DIR}/host/icon_ico)
set_source_files_properties(${TASKMOLE_WIN32_DIR}/taskmole.rc PROPERTIES OBJECT_DEPENDS
  "${PROJECT_BINARY_DIR}/taskmole.ico;${TASKMOLE_WIN32_DIR}/taskmole.manifest")

add_executable(taskmole WIN32 ${TASKMOLE_WIN32_DIR}/main.cpp ${TASKMOLE_WIN32_DIR}/taskmole.rc)
target_include_directories(taskmole PRIVATE ${PROJECT_BINARY_DIR} ${TASKMOLE_WIN32_DIR})
target_link_libraries(taskmole PRIVATE taskmole_win32)
target_link_options(taskmole PRIVATE $<$<CONFIG:Release>:-s>)  # a player needs no symbols

if(TASKMOLE_TESTS)
  add_test(NAME win32.exe COMMAND ${PROJECT_SOURCE_DIR}/tests/win32_exe_check.sh
    $<TARGET_FILE:taskmole> ${TASKMOLE_MINGW_PREFIX})
endif()
