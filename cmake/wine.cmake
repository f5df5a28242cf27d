# Tests that run Windows programs through Wine share one prefix of their own, made on first use,
# so that no test touches the player's ~/.wine.
set(TASKMOLE_WINEPREFIX ${PROJECT_SOURCE_DIR}/build/wine-prefix CACHE PATH
  "The Wine prefix the tests run Windows programs in")

if(NOT TEST wine.prefix)
  add_test(NAME wine.prefix
    COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh ${TASKMOLE_WINEPREFIX})
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300
    RESOURCE_LOCK wine)
endif()

# A player's prefix as Wine makes it by default, the window manager controlling the windows,
# with the fonts the game's texts need.
set(TASKMOLE_MANAGED_WINEPREFIX ${PROJECT_SOURCE_DIR}/build/wine-prefix-managed CACHE PATH
  "The Wine prefix, its windows managed, that the tests of a player's Wine run in")
# One Wine server for the prefix at a time: it stays tied to the X server its first program ran on.
function(taskmole_under_wine)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK wine)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
    WINEPREFIX=${TASKMOLE_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
endfunction()

# Tests that run on a copy of the prefix with a Wine server of their own (tests/e2e/on_xvfb.sh
# makes one) go side by side.
function(taskmole_under_own_wine)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
    WINEPREFIX=${TASKMOLE_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
endfunction()

# The same, on a copy of the managed prefix, which is made only for the tests that need it.
function(taskmole_under_own_managed_wine)
  if(NOT TEST wine.prefix.managed)
    add_test(NAME wine.prefix.managed
      COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix.sh --managed ${TASKMOLE_MANAGED_WINEPREFIX})
    set_tests_properties(wine.prefix.managed PROPERTIES FIXTURES_SETUP wine-managed TIMEOUT 300
      RESOURCE_LOCK wine-managed)
  endif()
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine-managed)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
    WINEPREFIX=${TASKMOLE_MANAGED_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
endfunction()
