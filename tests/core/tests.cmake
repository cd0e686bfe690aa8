# The second-copy tests start the built program.
add_dependencies(test_core ReserveStudy)
