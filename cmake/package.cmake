# What a player installs in one step (`--target package`): the Linux build as a Debian package,
# the Windows build as a zip that runs where it is unpacked.
set(TASKMOLE_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TASKMOLE_PACKAGE_MAINTAINER "taskmole maintainers <maintainers@taskmole.invalid>" CACHE STRING
  "The Maintainer field of the Debian package and its changelog")
set(TASKMOLE_HOMEPAGE "https://taskmole.invalid/" CACHE STRING
  "The game's web page, ending in a slash: the package's Homepage field, the AppStream page and its screenshots' place")

# Reproducible packages: every time the packages and the Windows program carry (the files' times
# in the .deb and the zip, the PE header's time stamp) is SOURCE_DATE_EPOCH as the build was
# configured, else the date of the changelog's last entry, never the time of the build.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TASKMOLE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${TASKMOLE_PACKAGE_DIR}/changelog.in TASKMOLE_CHANGELOG_DATE REGEX "^ -- .*  .+$")
  list(GET TASKMOLE_CHANGELOG_DATE 0 TASKMOLE_CHANGELOG_DATE)
  string(REGEX REPLACE "^ -- .*  " "" TASKMOLE_CHANGELOG_DATE "${TASKMOLE_CHANGELOG_DATE}")
  execute_process(COMMAND date -u -d "${TASKMOLE_CHANGELOG_DATE}" +%s
    OUTPUT_VARIABLE TASKMOLE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT TASKMOLE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no time for the packages: SOURCE_DATE_EPOCH '${TASKMOLE_SOURCE_DATE_EPOCH}'")
endif()
# CPack stamps what it packs with SOURCE_DATE_EPOCH (its project file sets it); MinGW's linker
# stamps the PE header with it.
set(CPACK_TASKMOLE_SOURCE_DATE_EPOCH ${TASKMOLE_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
if(WIN32)
  set_property(TARGET taskmole PROPERTY CXX_LINKER_LAUNCHER
    ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TASKMOLE_SOURCE_DATE_EPOCH})
endif()

set(CPACK_PACKAGE_NAME taskmole)
set(CPACK_PACKAGE_VENDOR taskmole)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "whack-a-mole on the strip of screen above the taskbar")
set(CPACK_STRIP_FILES ON)  # a player needs no symbols

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME taskmole-${PROJECT_VERSION}-win32)
  # Windows' "Extract All" makes the folder; a second one inside would hide the program.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  install(TARGETS taskmole RUNTIME DESTINATION .)
  # The player's README, its quotes of the game's texts from the table of them.
  configure_file(${TASKMOLE_PACKAGE_DIR}/README.txt.in ${PROJECT_BINARY_DIR}/package/README.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/package/README.txt DESTINATION .)
  # Under Wine, the one step README.txt gives a new prefix: its menus and boxes in a face with
  # Japanese letters (the tests' prefixes take the same file).
  install(FILES ${PROJECT_SOURCE_DIR}/tools/wine-prefix.reg DESTINATION . RENAME wine-fonts.reg)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE TASKMOLE_DEB_ARCH
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TASKMOLE_DEB_ARCH})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(TASKMOLE_DEB ${PROJECT_BINARY_DIR}/taskmole_${PROJECT_VERSION}_${TASKMOLE_DEB_ARCH}.deb)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TASKMOLE_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION games)  # and so its program is in /usr/games
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TASKMOLE_HOMEPAGE})
  # The libraries from what each program links (dpkg-shlibdeps reads them all: the command's
  # Wayland client library, Qt and Xlib for the X11 front end, GTK and gtk-layer-shell for the
  # native one); the fonts it draws its Japanese and its English
  # texts with.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic, fonts-ipafont-mincho, fonts-liberation2 | fonts-liberation")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A mole with a speech balloon waits at the bottom of the screen. Enter starts a\n"
    "round: 25 moles rise one after another from behind the taskbar at ten places,\n"
    "and the player hits each with its digit key. The five best scores are kept.")
  string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")

  # Debian's documentation of the package: its copyright, and the changelog and the manual
  # page compressed as Debian wants them (no name or time stamp in the gzip header).
  configure_file(${TASKMOLE_PACKAGE_DIR}/changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
  configure_file(${TASKMOLE_PACKAGE_DIR}/taskmole.6 ${PROJECT_BINARY_DIR}/package/taskmole.6 COPYONLY)
  set(TASKMOLE_PACKAGE_GZ)
  foreach(doc changelog taskmole.6)
    set(doc ${PROJECT_BINARY_DIR}/package/${doc})
    add_custom_command(OUTPUT ${doc}.gz COMMAND gzip -9n --force --keep ${doc} DEPENDS ${doc})
    list(APPEND TASKMOLE_PACKAGE_GZ ${doc}.gz)
  endforeach()
  add_custom_target(taskmole_package_docs ALL DEPENDS ${TASKMOLE_PACKAGE_GZ})
  install(FILES ${TASKMOLE_PACKAGE_DIR}/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_BINARY_DIR}/package/taskmole.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  # The front ends' programs, which the command starts, are told of in its page.
  foreach(program ${TASKMOLE_FRONT_END_PROGRAMS})
    file(CREATE_LINK taskmole.6.gz ${PROJECT_BINARY_DIR}/package/${program}.6.gz SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/package/${program}.6.gz
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  endforeach()

  # What software centres list: the game, its screenshots on the web page, its menu entry.
  set(TASKMOLE_APPSTREAM_ID invalid.taskmole.taskmole)
  configure_file(${TASKMOLE_PACKAGE_DIR}/taskmole.metainfo.xml.in
    ${PROJECT_BINARY_DIR}/package/${TASKMOLE_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${TASKMOLE_APPSTREAM_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

include(CPack)
