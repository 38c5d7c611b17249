// The main frame's window tests run in the client's setting
// (client_test_main.cpp); a second process started by a test answers with
// its unique message instead.
#include <string>

#include "client_test_main.h"
#include "tray_icon.h"

using namespace Orvo;

int client_testing::take_arguments(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--unique-message") return static_cast<int>(unique_messge_id());
  return run_tests;
}
