// main() of the client's test programs: the single-threaded apartment the
// client runs in, its common control classes, and the module with one
// message loop, as in the program, around the run of every test.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include "client_test_main.h"
#include "orvo_module.h"
#include "testing/crash_report.h"
#include "win/loop.h"

using namespace Orvo;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const int code = client_testing::take_arguments(argc, argv); code != client_testing::run_tests) return code;
  orvo::testing::report_crashes();
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES};
  ::InitCommonControlsEx(&controls);
  _Module.Init(nullptr, ::GetModuleHandleW(nullptr));
  WTL::CMessageLoop loop;
  _Module.AddMessageLoop(&loop);
  const int result = RUN_ALL_TESTS();
  _Module.RemoveMessageLoop();
  _Module.Term();
  ::CoUninitialize();
  return result;
}
