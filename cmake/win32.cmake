# The Windows program: the game on user32, gdi32 and kernel32, with its icon, version and manifest.
include(${PROJECT_SOURCE_DIR}/cmake/wine.cmake)
