// 10,000 conversations through Rasper on a line with 1% of its bytes
// corrupted and a short conversation time-out; prints how they ended and
// Rasper's open handles and private bytes after the first 1,000 and at the
// end (after a pause, so that the last engine work has settled). Not a
// test; run it as rasper_line_bench is run.
//
//   rasper_soak.exe [COUNT]               the run above, COUNT conversations
//   rasper_soak.exe rearm COUNT [PAUSE]   a client that asks for its next
//                                         conversation on the same object
//                                         the moment the last has ended
//                                         (PAUSE ms later; 0: at once), on
//                                         a clean line
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "../tests/helper/line_helper.h"
#include "bench_session.h"

namespace {
class rearming_client : public orvo::com::object<rearming_client, ICommClient> {
 public:
  HANDLE ended = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<long> completed{0};
  ~rearming_client() override { CloseHandle(ended); }

  STDMETHODIMP ProcessData(BYTE* data, LONG, BYTE** out, LONG* count) override {
    *out = nullptr;
    *count = 0;
    if (data) return S_OK;
    *out = static_cast<BYTE*>(CoTaskMemAlloc(1));
    (*out)[0] = 0x01;
    *count = 1;
    return S_OK;
  }
  STDMETHODIMP OnConversationTerminated(LONG reason) override {
    if (reason == 0) ++completed;
    SetEvent(ended);
    return S_OK;
  }
  STDMETHODIMP IsAlive() override { return S_OK; }
  void* query_extra(REFIID iid) noexcept {
    return iid == IID_IDataProcessor ? static_cast<IDataProcessor*>(this) : nullptr;
  }
};

void print_figures(bench_session& s, const char* when) {
  DWORD handles = 0;
  SIZE_T bytes = 0;
  if (s.rasper_figures(handles, bytes))
    std::printf("%s: Rasper has %lu handles and %lu private bytes\n", when, handles, static_cast<unsigned long>(bytes));
}

int rearm(bench_session& s, long total, DWORD pause) {
  s.device().command("script 16 -");
  orvo::com::ptr<ICommClient> c;
  rearming_client::make(c);
  auto* client = static_cast<rearming_client*>(c.get());
  const double start = now_ms();
  long ended = 0;
  // A conversation not ended within 30 s counts as a stall and ends the run.
  for (; ended < total; ++ended) {
    if (FAILED(g_port->RequestConversation(c.get(), 16)) || WaitForSingleObject(client->ended, 30000) != WAIT_OBJECT_0)
      break;
    if ((ended + 1) % 1000 == 0) std::printf("%ld conversations ended\n", ended + 1);
    if (pause) Sleep(pause);
  }
  std::printf(
      "re-arming client, %lu ms between: %ld of %ld conversations ended (%ld completed) in %.0f ms; Rasper %s\n",
      static_cast<unsigned long>(pause), ended, total, client->completed.load(), now_ms() - start,
      rasper_process() ? "runs" : "is gone");
  print_figures(s, "at the end");
  return ended >= total ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  const bool rearming = argc > 2 && std::strcmp(argv[1], "rearm") == 0;
  // A shorter run may be asked for: rasper_soak.exe COUNT.
  const int total = rearming ? std::atoi(argv[2]) : argc > 1 ? std::atoi(argv[1]) : 10000;
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 2;
  int rc = 1;
  {
    bench_session s;
    if (s.ready() && rearming) {
      rc = rearm(s, total, argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 0);
    } else if (s.ready()) {
      s.device().command("seed 11");
      s.device().command("corrupt 0.01");
      s.device().command("script 16 0a0b");
      g_port->put_ConversationTimeout(100);
      auto client = make_client({0x01, 0x02});
      std::map<long, int> reasons;
      for (int i = 1; i <= total; ++i) {
        ++reasons[converse(client.get(), 16, 3000)];
        if (i == 1000) print_figures(s, "after 1,000 conversations");
      }
      Sleep(500);
      print_figures(s, "at the end");
      std::printf("reasons: 0: %d, 1: %d, 2: %d, 3: %d, not ended: %d\n", reasons[0], reasons[1], reasons[2],
                  reasons[3], reasons[-1]);
      g_port->put_ConversationTimeout(10000);
      rc = reasons[-1] == 0 ? 0 : 1;
    }
  }
  CoUninitialize();
  return rc;
}
