# tessel_discover_tests(<target> [gtest_discover_tests options]): the GoogleTest cases of <target>
# as ctest tests, listed when ctest runs rather than while building. A cross-built test program
# lists its cases under Wine, and a build must not depend on a Wine start: the first one in a new
# prefix makes the whole prefix and takes many seconds, more on a busy machine, so the listing
# may take as long as a test. Options given override these defaults.
include(GoogleTest)

# For any call that does not go through the function below as well.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

function(tessel_discover_tests target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300 ${ARGN})
endfunction()
