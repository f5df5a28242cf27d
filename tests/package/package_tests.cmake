# The packages a player installs, checked as built and as installed (`--target package` of this
# build and of the win32 build makes them; a test whose package is missing is skipped).
set(TASKMOLE_PACKAGE_TESTS ${PROJECT_SOURCE_DIR}/tests/package)
# The command first, then the front ends' programs installed beside it.
set(TASKMOLE_DEB_PROGRAMS $<TARGET_FILE:taskmole>)
foreach(program ${TASKMOLE_FRONT_END_PROGRAMS})
  list(APPEND TASKMOLE_DEB_PROGRAMS $<TARGET_FILE:${program}>)
endforeach()
add_test(NAME package.deb
  COMMAND ${TASKMOLE_PACKAGE_TESTS}/deb_check.sh ${TASKMOLE_DEB} ${TASKMOLE_DEB_PROGRAMS})
add_test(NAME package.deb.install
  COMMAND ${TASKMOLE_PACKAGE_TESTS}/deb_install_check.sh ${TASKMOLE_DEB} $<TARGET_FILE:taskmole>
    $<TARGET_FILE:taskmole_e2e> ${PROJECT_BINARY_DIR}/e2e-shots/deb ${TASKMOLE_DEB_PROGRAMS})
set_tests_properties(package.deb PROPERTIES LABELS package SKIP_RETURN_CODE 77)
# It waits for the machine's package manager, and for another worktree's run of itself.
set_tests_properties(package.deb.install PROPERTIES LABELS "package;e2e" SKIP_RETURN_CODE 77
  TIMEOUT 1800)

if(TASKMOLE_WINE_PROGRAM AND TASKMOLE_WINE_E2E)
  get_filename_component(TASKMOLE_WIN32_DIR ${TASKMOLE_WIN32_EXE} DIRECTORY)
  add_test(NAME package.zip
    COMMAND ${TASKMOLE_PACKAGE_TESTS}/zip_check.sh
      ${TASKMOLE_WIN32_DIR}/taskmole-${PROJECT_VERSION}-win32.zip ${TASKMOLE_WIN32_EXE}
      $<TARGET_FILE:taskmole_e2e> ${PROJECT_BINARY_DIR}/e2e-shots/zip)
  set_tests_properties(package.zip PROPERTIES LABELS "package;e2e;wine" SKIP_RETURN_CODE 77
    TIMEOUT 1800 ENVIRONMENT E2E_TIME_SCALE=2)
  taskmole_under_own_wine(package.zip)
endif()
