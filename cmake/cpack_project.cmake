# Read by cpack before each package: the one time every packed file carries (cmake/package.cmake),
# and, for the zip's times, which are local times, UTC as the local time zone.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TASKMOLE_SOURCE_DATE_EPOCH}")
set(ENV{TZ} UTC)
