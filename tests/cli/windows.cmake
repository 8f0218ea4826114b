# Under Wine the program is run by ctest itself.
add_test(NAME cli_version COMMAND korvan2csv-cli --version)
set_tests_properties(cli_version PROPERTIES PASS_REGULAR_EXPRESSION "^korvan2csv-cli ${PROJECT_VERSION}")
add_test(NAME cli_usage COMMAND korvan2csv-cli --bom a b c d)
set_tests_properties(cli_usage PROPERTIES WILL_FAIL TRUE)
