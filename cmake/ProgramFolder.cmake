# Build tools and the shipped databases of the program folder, generated from the seed scripts under resources/.

add_executable(seed_database ${CMAKE_SOURCE_DIR}/tools/SeedDatabase.cpp)
target_link_libraries(seed_database PRIVATE platform)

# rs_seed_database(OUTPUT <file> SQL <script>... [DEFINES NAME=VALUE...]
#                  [PASSWORD_FILE <file> [PASSWORD_KEY <group/key>] [SETTINGS <group/key=value>...]])
# Generates the database <file> at build time by running the scripts in the order given (@NAME@ in them is
# replaced by the DEFINES). With PASSWORD_FILE the database is protected by a password made anew each time it is
# generated; the password (under PASSWORD_KEY, default Database/Password) and the SETTINGS go into that INI file,
# readable by every user of the installation (0644). Regenerated when a script, a define, a setting or the tool changes.
# The files are generated under build/shipped/ and copied into place: running the program changes its copies
# (the stored connection), while tests start from the untouched ones.
function(rs_seed_database)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "OUTPUT;PASSWORD_FILE;PASSWORD_KEY" "SQL;DEFINES;SETTINGS")
  if(NOT ARG_OUTPUT OR NOT ARG_SQL)
    message(FATAL_ERROR "rs_seed_database: OUTPUT and SQL are required")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "rs_seed_database: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(name ${ARG_OUTPUT} NAME)
  set(shipped_dir ${CMAKE_BINARY_DIR}/shipped)
  set(outputs ${ARG_OUTPUT})
  set(generated ${shipped_dir}/${name})
  set(args --output ${shipped_dir}/${name})
  foreach(define IN LISTS ARG_DEFINES)
    list(APPEND args --define ${define})
  endforeach()
  if(ARG_PASSWORD_FILE)
    get_filename_component(password_name ${ARG_PASSWORD_FILE} NAME)
    get_filename_component(password_dir ${ARG_PASSWORD_FILE} DIRECTORY)
    get_filename_component(output_dir ${ARG_OUTPUT} DIRECTORY)
    if(NOT password_dir STREQUAL output_dir)
      message(FATAL_ERROR "rs_seed_database: PASSWORD_FILE must lie beside OUTPUT")
    endif()
    list(APPEND outputs ${ARG_PASSWORD_FILE})
    list(APPEND generated ${shipped_dir}/${password_name})
    if(NOT ARG_PASSWORD_KEY)
      set(ARG_PASSWORD_KEY "Database/Password")
    endif()
    list(APPEND args --password-file ${shipped_dir}/${password_name} --password-key ${ARG_PASSWORD_KEY})
    foreach(setting IN LISTS ARG_SETTINGS)
      list(APPEND args --setting ${setting})
    endforeach()
  elseif(ARG_SETTINGS OR ARG_PASSWORD_KEY)
    message(FATAL_ERROR "rs_seed_database: SETTINGS and PASSWORD_KEY need a PASSWORD_FILE")
  endif()
  string(MAKE_C_IDENTIFIER "seed_${name}" target)
  add_custom_command(OUTPUT ${generated}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${shipped_dir}
                     COMMAND seed_database ${args} ${ARG_SQL}
                     DEPENDS seed_database ${ARG_SQL}
                     COMMENT "Generating ${name} from its seed scripts"
                     VERBATIM)
  get_filename_component(output_dir ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${outputs}
                     COMMAND ${CMAKE_COMMAND} -E copy ${generated} ${output_dir}
                     DEPENDS ${generated}
                     COMMENT "Copying ${name} into the program folder"
                     VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# The control database <program>.CFG. Its password and the default web link 2 go into <program>.ini beside it.
set(RS_WEBLINK2_ADDRESS "https://updates.orvix-software.example/reservestudy/" CACHE STRING
    "Default address of web link 2 (also the update host), used when the settings row has none")
set(RS_WEBLINK2_CAPTION "Updates" CACHE STRING "Default caption word of web link 2")
# The vendor's update signing key: downloaded update files are started only when their signatures verify with it.
set(RS_UPDATE_PUBLIC_KEY "" CACHE STRING
    "Base64 of the vendor's 32-byte Ed25519 public key for update files; empty: updates install by hand only")
if(RS_UPDATE_PUBLIC_KEY AND NOT RS_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "RS_UPDATE_PUBLIC_KEY: not a base64 text")
endif()

set(rs_provider_ids "")
foreach(code IN LISTS RS_PROVIDERS)
  if(NOT code MATCHES "^[1-5]$")
    message(FATAL_ERROR "RS_PROVIDERS: '${code}' is no provider code (1 to 5)")
  elseif(code EQUAL 4)
    message(WARNING "RS_PROVIDERS: provider 4 (Oracle) is not available on this platform and stays unsupported")
  else()
    list(APPEND rs_provider_ids ${code})
  endif()
endforeach()
list(REMOVE_DUPLICATES rs_provider_ids)
if(NOT rs_provider_ids)
  message(FATAL_ERROR "RS_PROVIDERS: at least one of the provider codes 1, 2, 3, 5 is needed")
endif()
list(JOIN rs_provider_ids "," rs_provider_ids)

file(GLOB RS_CONTROL_SQL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/control/*.sql)
list(SORT RS_CONTROL_SQL)
rs_seed_database(OUTPUT ${RS_PROGRAM_DIR}/${RS_EXE_NAME}.CFG
                 SQL ${RS_CONTROL_SQL}
                 DEFINES RS_PROVIDER_IDS=${rs_provider_ids} RS_AUTOMATIC_UPDATES=$<BOOL:${RS_AUTOMATIC_UPDATES}>
                 PASSWORD_FILE ${RS_PROGRAM_DIR}/${RS_EXE_NAME}.ini
                 PASSWORD_KEY ControlDatabase/Password
                 SETTINGS "WebLink2/Address=${RS_WEBLINK2_ADDRESS}" "WebLink2/Caption=${RS_WEBLINK2_CAPTION}"
                          "Updates/PublicKey=${RS_UPDATE_PUBLIC_KEY}")

# The default data database ReserveDB.mdb: its tables, reference rows, program row and sample association.
file(GLOB RS_DATA_SQL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/data/*.sql)
list(SORT RS_DATA_SQL)
rs_seed_database(OUTPUT ${RS_PROGRAM_DIR}/ReserveDB.mdb SQL ${RS_DATA_SQL})

# The help collection (HelpFiles/ with the contents page named after the program), the user manual
# <program>.PDF and the release notes RELEASE.PDF, all generated from the Markdown sources under resources/help/.
# They carry the release's date (RS_RELEASE_DATE), never the build's.
add_executable(build_help ${CMAKE_SOURCE_DIR}/tools/BuildHelp.cpp)
target_link_libraries(build_help PRIVATE Qt6::Gui)
file(GLOB RS_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/help/*.md ${CMAKE_SOURCE_DIR}/resources/help/contents.txt)
string(LENGTH "${PROJECT_VERSION_MINOR}" rs_minor_digits)
set(rs_help_version_minor "${PROJECT_VERSION_MINOR}")
if(rs_minor_digits LESS 2)
  set(rs_help_version_minor "0${PROJECT_VERSION_MINOR}")
endif()
string(LENGTH "${PROJECT_VERSION_PATCH}" rs_patch_digits)
set(rs_help_version_patch "${PROJECT_VERSION_PATCH}")
while(rs_patch_digits LESS 4)
  set(rs_help_version_patch "0${rs_help_version_patch}")
  math(EXPR rs_patch_digits "${rs_patch_digits} + 1")
endwhile()
set(RS_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${rs_help_version_minor}.${rs_help_version_patch}")
set(RS_HELP_STAMP ${CMAKE_BINARY_DIR}/shipped/help.stamp)
add_custom_command(OUTPUT ${RS_HELP_STAMP} ${RS_PROGRAM_DIR}/${RS_EXE_NAME}.PDF ${RS_PROGRAM_DIR}/RELEASE.PDF
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${RS_PROGRAM_DIR}/HelpFiles
                   COMMAND build_help --sources ${CMAKE_SOURCE_DIR}/resources/help
                           --help-dir ${RS_PROGRAM_DIR}/HelpFiles --contents-name ${RS_EXE_NAME}.html
                           --manual ${RS_PROGRAM_DIR}/${RS_EXE_NAME}.PDF
                           --release ${CMAKE_SOURCE_DIR}/resources/help/release/release.md
                           --release-pdf ${RS_PROGRAM_DIR}/RELEASE.PDF
                           --title ${RS_TITLE} --version ${RS_VERSION_TEXT} --date ${RS_RELEASE_DATE}
                   COMMAND ${CMAKE_COMMAND} -E touch ${RS_HELP_STAMP}
                   DEPENDS build_help ${RS_HELP_SOURCES} ${CMAKE_SOURCE_DIR}/resources/help/release/release.md
                   COMMENT "Generating the help pages, the user manual and the release notes"
                   VERBATIM)
add_custom_target(help_documents ALL DEPENDS ${RS_HELP_STAMP})

# The licence, shown by the About window when it lies in the program folder.
add_custom_command(OUTPUT ${RS_PROGRAM_DIR}/License.txt
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/License.txt ${RS_PROGRAM_DIR}/License.txt
                   DEPENDS ${CMAKE_SOURCE_DIR}/resources/License.txt
                   COMMENT "Copying License.txt into the program folder"
                   VERBATIM)
add_custom_target(program_licence ALL DEPENDS ${RS_PROGRAM_DIR}/License.txt)
