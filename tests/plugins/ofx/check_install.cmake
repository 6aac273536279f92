# Installs the build into a scratch prefix and checks that the OpenFX bundle
# lands where hosts look for it: <prefix>/OFX/Plugins.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DWITH_APPLICATION=ON|OFF -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(bundle "${PREFIX}/OFX/Plugins/LinecastClassic.ofx.bundle/Contents")
set(expected
  "${bundle}/Info.plist"
  "${bundle}/Linux-x86-64/LinecastClassic.ofx"
  "${bundle}/Resources/norvo-normal.svg")
if(WITH_APPLICATION)
  list(APPEND expected "${bundle}/Resources/LinecastClassicMain.app/Contents/Linux-x86-64/LinecastClassicMain")
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()
if(WITH_APPLICATION)
  execute_process(COMMAND test -x "${bundle}/Resources/LinecastClassicMain.app/Contents/Linux-x86-64/LinecastClassicMain"
                  RESULT_VARIABLE executable)
  if(NOT executable EQUAL 0)
    message(FATAL_ERROR "the installed application is not executable")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "the bundle installs under OFX/Plugins")
