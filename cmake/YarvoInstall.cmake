# What `cmake --install <build> [--prefix <folder>]` puts under the prefix:
#   lib/yarvo/yarvo                    the program
#   lib/yarvo/yarvo-chat               the live chat's helper program, found beside the program
#   bin/yarvo                          a link to the program
#   share/applications/<app id>.desktop
#   share/icons/hicolor/scalable/apps/<app id>.svg and 256x256/apps/<app id>.png
include(GNUInstallDirs)

# The program and everything it loads or starts live in one folder of their
# own, where the program looks for them next to itself.
set(YARVO_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/yarvo)

install(TARGETS yarvo RUNTIME DESTINATION ${YARVO_INSTALL_PROGRAM_DIR})
if(TARGET yarvo-chat)
  install(TARGETS yarvo-chat RUNTIME DESTINATION ${YARVO_INSTALL_PROGRAM_DIR})
endif()

# bin/yarvo links to the program by a relative path, so the prefix can move.
file(RELATIVE_PATH yarvo_link_target /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${YARVO_INSTALL_PROGRAM_DIR}/yarvo)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  message(STATUS \"Installing: \${bin}/yarvo -> ${yarvo_link_target}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK \"${yarvo_link_target}\" \"\${bin}/yarvo\" SYMBOLIC)
")

# The desktop entry is named after the application id, as
# QGuiApplication::desktopFileName is; window managers match the window to
# it by that name or by the window class Qt gives it (the application name).
set(YARVO_WM_CLASS "Yarvo")
set(YARVO_DESKTOP_NAME "${CFBundleDisplayName}")
if(YARVO_DESKTOP_NAME STREQUAL "")
  set(YARVO_DESKTOP_NAME "Yarvo")
endif()
configure_file(${PROJECT_SOURCE_DIR}/resources/app/yarvo.desktop.in
               ${CMAKE_BINARY_DIR}/resources/${YARVO_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/resources/${YARVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(FILES ${PROJECT_SOURCE_DIR}/resources/app/yarvo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${YARVO_APP_ID}.svg)
if(TARGET yarvo_app_icon_png)
  # Built with the program, so that installing what scripts/run built works.
  add_dependencies(yarvo yarvo_app_icon_png)
  install(FILES ${YARVO_APP_ICON_PNG}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
          RENAME ${YARVO_APP_ID}.png)
endif()
