# cmake --install lays out the other kind of installation: the program folder, read-only, under
# <prefix>/lib/reservestudy/, a reservestudy launcher in <prefix>/bin, the desktop entry, the AppStream metainfo, the
# manual page and the icon under <prefix>/share, the licence and the README under <prefix>/share/doc/reservestudy.
# What the program folder holds besides the program (databases, pictures, help and documents) is the same on every
# architecture: it lies in <prefix>/share/reservestudy/, and the program folder links to each of its entries. Run
# from there, the program keeps what it writes in the user's data folder.

set(RS_INSTALL_PROGRAM_DIR lib/${RS_LAUNCHER_NAME})
set(RS_INSTALL_DATA_DIR share/${RS_LAUNCHER_NAME})

# The program itself, as a target: installing it strips the build's run path (and cpack strips the symbols).
install(TARGETS ReserveStudy RUNTIME DESTINATION ${RS_INSTALL_PROGRAM_DIR})

# Everything else the build put into the program folder, but not the program and not what running it from the
# build folder leaves there: its log, crash log, lock, Updates folder, copy list, compaction backups (YYYYMM + file
# name), default export files and write probes.
install(DIRECTORY ${RS_PROGRAM_DIR}/
        DESTINATION ${RS_INSTALL_DATA_DIR}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
        PATTERN "${RS_EXE_NAME}" EXCLUDE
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
        DESTINATION ${RS_INSTALL_DATA_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The program folder's links to the shared data, and the launcher: relative links, so that a staged (DESTDIR) or
# moved prefix keeps working. The program finds its folder through the launcher's target.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(GLOB entries RELATIVE \"\${root}/${RS_INSTALL_DATA_DIR}\" \"\${root}/${RS_INSTALL_DATA_DIR}/*\")
  foreach(entry IN LISTS entries)
    file(REMOVE \"\${root}/${RS_INSTALL_PROGRAM_DIR}/\${entry}\")
    file(CREATE_LINK \"../../${RS_INSTALL_DATA_DIR}/\${entry}\" \"\${root}/${RS_INSTALL_PROGRAM_DIR}/\${entry}\" SYMBOLIC)
  endforeach()
  message(STATUS \"Installing: links in \${root}/${RS_INSTALL_PROGRAM_DIR} to \${root}/${RS_INSTALL_DATA_DIR}\")
  file(MAKE_DIRECTORY \"\${root}/bin\")
  file(REMOVE \"\${root}/bin/${RS_LAUNCHER_NAME}\")
  file(CREATE_LINK \"../${RS_INSTALL_PROGRAM_DIR}/${RS_EXE_NAME}\" \"\${root}/bin/${RS_LAUNCHER_NAME}\" SYMBOLIC)
  message(STATUS \"Installing: \${root}/bin/${RS_LAUNCHER_NAME} -> ../${RS_INSTALL_PROGRAM_DIR}/${RS_EXE_NAME}\")
")

# The manual page, the metainfo, the Debian copyright and changelog, filled in with the release, compressed as
# Debian wants them (gzip -n: no name, no time, the same bytes from every build).
set(RS_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
set(RS_APPSTREAM_ID "example.orvix_software.${RS_LAUNCHER_NAME}")
execute_process(COMMAND date -u -R -d "${RS_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE RS_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# The user's files the manual page names: the downloaded updates only where the program looks for them itself.
if(RS_AUTOMATIC_UPDATES)
  set(RS_MAN_USER_FILES ".IR ReserveStudy.log ,\nthe crash log and the downloaded updates")
else()
  set(RS_MAN_USER_FILES ".I ReserveStudy.log\nand the crash log")
endif()
foreach(name reservestudy.1 changelog.Debian reservestudy.metainfo.xml)
  configure_file(${CMAKE_SOURCE_DIR}/resources/package/${name} ${RS_PACKAGE_FILES}/${name} @ONLY)
endforeach()
foreach(name reservestudy.1 changelog.Debian)
  add_custom_command(OUTPUT ${RS_PACKAGE_FILES}/${name}.gz
                     COMMAND gzip -9nf -k ${RS_PACKAGE_FILES}/${name}
                     DEPENDS ${RS_PACKAGE_FILES}/${name}
                     COMMENT "Compressing ${name}"
                     VERBATIM)
  list(APPEND rs_compressed ${RS_PACKAGE_FILES}/${name}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${rs_compressed})

install(FILES ${RS_PACKAGE_FILES}/reservestudy.1.gz DESTINATION share/man/man1 RENAME ${RS_LAUNCHER_NAME}.1.gz)
install(FILES ${RS_PACKAGE_FILES}/reservestudy.metainfo.xml DESTINATION share/metainfo
        RENAME ${RS_APPSTREAM_ID}.metainfo.xml)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/reservestudy.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/reservestudy.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/License.txt ${CMAKE_SOURCE_DIR}/README.md
              ${CMAKE_SOURCE_DIR}/resources/package/copyright ${RS_PACKAGE_FILES}/changelog.Debian.gz
        DESTINATION share/doc/${RS_LAUNCHER_NAME})
