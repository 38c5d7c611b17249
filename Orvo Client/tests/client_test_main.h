// The one main() of the client's test programs that run in the client's
// own setting (client_test_main.cpp): gtest's arguments are taken first,
// then the program's own go to its take_arguments.
#pragma once

namespace client_testing {

// What take_arguments answers to have the tests run.
constexpr int run_tests = -1;
// Defined by each program: takes its own arguments (argv[1] on); answers
// run_tests, or the exit code the program ends with instead (2 refuses
// the arguments).
int take_arguments(int argc, char** argv);

}  // namespace client_testing
