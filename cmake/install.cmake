# cmake --install: the engines in games/ (where Debian keeps games), the
# tools in bin/, the manual pages, and the web board under share/obrix/web
# with its launcher obrix-board beside the engines. Every path is relative
# to the prefix, so the tree can be installed under any prefix or DESTDIR
# and the launcher still finds the board and the engine next to it.
include(GNUInstallDirs)
set(OBRIX_INSTALL_GAMESDIR games CACHE STRING "Folder of the engines and the board's launcher, under the prefix")

install(TARGETS obrix obrix-plus RUNTIME DESTINATION ${OBRIX_INSTALL_GAMESDIR})
install(TARGETS obrix-perft obrix-bench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Section 6 for what plays, section 1 for the tools.
foreach(page obrix.6 obrix-plus.6 obrix-board.6 obrix-perft.1 obrix-bench.1)
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
install(FILES LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The board's npm packages are fetched from its lockfile when the board is
# built, never when it is installed or run: the installed board needs only
# node. Without npm the board is left out of the install, said once here.
find_program(OBRIX_NPM npm)
option(OBRIX_BOARD "Build and install the web board (needs npm at build time)" ON)
if(OBRIX_BOARD AND NOT OBRIX_NPM)
  message(STATUS "npm not found: the web board is not installed")
elseif(OBRIX_BOARD)
  set(board ${CMAKE_BINARY_DIR}/board)
  set(stamp ${board}/node_modules/.obrix-bundled)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/package.json ${CMAKE_SOURCE_DIR}/web/package-lock.json ${board}
    COMMAND ${CMAKE_COMMAND} -E env PUPPETEER_SKIP_DOWNLOAD=1
            ${OBRIX_NPM} ci --omit=dev --ignore-scripts --no-audit --no-fund --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS web/package.json web/package-lock.json
    WORKING_DIRECTORY ${board}
    COMMENT "Bundling the web board's npm packages")
  file(MAKE_DIRECTORY ${board})
  add_custom_target(obrix-board-packages ALL DEPENDS ${stamp})

  set(web ${CMAKE_INSTALL_DATADIR}/obrix/web)
  file(RELATIVE_PATH OBRIX_BOARD_WEB ${CMAKE_INSTALL_PREFIX}/${OBRIX_INSTALL_GAMESDIR} ${CMAKE_INSTALL_PREFIX}/${web})
  configure_file(packaging/obrix-board.in ${CMAKE_BINARY_DIR}/obrix-board @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/obrix-board DESTINATION ${OBRIX_INSTALL_GAMESDIR})
  install(PROGRAMS web/server.js DESTINATION ${web})
  install(FILES web/package.json DESTINATION ${web})
  install(DIRECTORY web/lib web/public DESTINATION ${web})
  # The packages' linter settings and npm's own copy of the lockfile are no
  # part of what runs.
  install(DIRECTORY ${board}/node_modules DESTINATION ${web}
          PATTERN .obrix-bundled EXCLUDE PATTERN .package-lock.json EXCLUDE
          PATTERN ".*rc*" EXCLUDE PATTERN ".*ignore" EXCLUDE)
endif()
