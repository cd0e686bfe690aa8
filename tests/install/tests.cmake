# The installation as a packager makes it: cmake --install into a prefix of its own, made read-only and owned by
# another user, and the installed program run by an unprivileged user under Xvfb.
add_test(NAME install.read_only_prefix_xvfb
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install-test
                 $<TARGET_FILE:program_driver>)
set_tests_properties(install.read_only_prefix_xvfb PROPERTIES LABELS install TIMEOUT 300)

# The Debian package as a Debian user gets it: cpack -G DEB from this build, lintian without errors, the layout,
# the hardening, the dependencies, the manual page and the metainfo.
add_test(NAME install.debian_package
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/package-test
                 $<TARGET_FILE:seed_database> ${CMAKE_SOURCE_DIR})
set_tests_properties(install.debian_package PROPERTIES LABELS install TIMEOUT 600)
