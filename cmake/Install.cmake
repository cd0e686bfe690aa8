# cmake --install lays out the other kind of installation: the program folder, read-only, under
# <prefix>/lib/reservestudy/, a reservestudy launcher in <prefix>/bin, the desktop entry and the icon under
# <prefix>/share, the licence and the README under <prefix>/share/doc/reservestudy. Run from there, the program
# keeps what it writes in the user's data folder.

set(RS_INSTALL_PROGRAM_DIR lib/reservestudy)

# Everything the build put into the program folder (the executable, databases, pictures, help and documents),
# but not what running the program from the build folder leaves there: its log, crash log, lock, Updates
# folder, copy list, compaction backups (YYYYMM + file name), default export files and write probes.
install(DIRECTORY ${RS_PROGRAM_DIR}/
        DESTINATION ${RS_INSTALL_PROGRAM_DIR}
        USE_SOURCE_PERMISSIONS
        PATTERN "${RS_EXE_NAME}.log" EXCLUDE
        PATTERN "${RS_EXE_NAME}Error.log" EXCLUDE
        PATTERN "${RS_EXE_NAME}.lock" EXCLUDE
        PATTERN "${RS_EXE_NAME}.dat" EXCLUDE
        PATTERN "${RS_EXE_NAME}.pdf" EXCLUDE
        PATTERN "XMLFile.XML" EXCLUDE
        PATTERN "Updates" EXCLUDE
        PATTERN ".*" EXCLUDE
        REGEX "/[0-9][0-9][0-9][0-9][0-9][0-9][^/]*$" EXCLUDE)
# The databases as the build made them: running the program from the build folder changes its copies.
install(FILES ${CMAKE_BINARY_DIR}/shipped/${RS_EXE_NAME}.CFG ${CMAKE_BINARY_DIR}/shipped/ReserveDB.mdb
              ${CMAKE_BINARY_DIR}/shipped/${RS_EXE_NAME}.ini
        DESTINATION ${RS_INSTALL_PROGRAM_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The launcher: a relative link, so that a staged (DESTDIR) or moved prefix keeps working. The program finds
# its folder through the link's target.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(REMOVE \"\${bin}/reservestudy\")
  file(CREATE_LINK \"../${RS_INSTALL_PROGRAM_DIR}/${RS_EXE_NAME}\" \"\${bin}/reservestudy\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/reservestudy -> ../${RS_INSTALL_PROGRAM_DIR}/${RS_EXE_NAME}\")
")

install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/reservestudy.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/reservestudy.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/License.txt ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION share/doc/reservestudy)
