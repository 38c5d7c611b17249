// The one main() of the client's test programs that run in the client's
// own setting (client_test_main.cpp): gtest's arguments are taken first,
// then the program's own go to its take_arguments.
#pragma once

namespace client_testing {

// Defined by each program: takes its own arguments (argv[1] on); false
// refuses them and the run ends with 2.
bool take_arguments(int argc, char** argv);

}  // namespace client_testing
