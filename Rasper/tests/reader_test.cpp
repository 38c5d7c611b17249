// The port engine's reader and line settings against a driver played by the
// test: failures that Wine's serial driver cannot produce.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "LineReader.h"
#include "helper/line_helper.h"

namespace {

// A driver whose every read fails with ERROR_OPERATION_ABORTED, as one with
// abort-on-error set does after a line error: at once, or after the read
// was pending.
class aborting_driver : public CPortIo {
 public:
  // With at_once false, a read goes pending and then fails when its result is asked for.
  explicit aborting_driver(bool at_once) : m_at_once(at_once) {}
  BOOL Read(HANDLE, void*, DWORD, DWORD* n, OVERLAPPED* ov) noexcept override {
    note('r');
    *n = 0;
    if (m_at_once) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return FALSE;
    }
    // Signalling the overlapped event ends the reader's wait at once, so it goes straight to
    // Result and gets the abort.
    SetEvent(ov->hEvent);
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
  }
  BOOL Result(HANDLE, OVERLAPPED*, DWORD* n, BOOL) noexcept override {
    *n = 0;
    SetLastError(ERROR_OPERATION_ABORTED);
    return FALSE;
  }
  BOOL WaitEvent(HANDLE, DWORD*, OVERLAPPED*) noexcept override {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // Every clear reports a framing error, as after a line error.
  BOOL ClearError(HANDLE, DWORD* errors) noexcept override {
    note('c');
    *errors = CE_FRAME;
    return TRUE;
  }
  BOOL Cancel(HANDLE, OVERLAPPED*) noexcept override { return TRUE; }
  BOOL GetState(HANDLE, DCB*) noexcept override { return FALSE; }
  BOOL SetState(HANDLE, DCB*) noexcept override { return FALSE; }

  std::vector<std::pair<char, double>> calls() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
  }

 private:
  // Each read and each clear is stored with its time, so the test can check order and spacing.
  void note(char what) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.emplace_back(what, now_ms());
  }
  bool m_at_once;
  std::mutex m_lock;
  std::vector<std::pair<char, double>> m_calls;
};

DWORD WINAPI run_reader(void* reader) {
  // The reader runs on its own thread until the stop semaphore is set.
  static_cast<CLineReader*>(reader)->Run(true);
  return 0;
}

struct owner : CLineReader::Owner {
  void Deliver(const BYTE*, DWORD) noexcept override {}
  // The count shows how often a failed read made the reader reset the decoder.
  void ResetDecoder() noexcept override { ++decoder_resets; }
  void ResetStep() noexcept override {}
  std::atomic<int> decoder_resets{0};
};

}  // namespace

TEST(RasperReader, AnAbortedReadClearsTheLineErrorAndIsRetriedNoSoonerThan50msLater) {
  for (bool at_once : {true, false}) {
    SCOPED_TRACE(at_once ? "failing at once" : "failing after the wait");
    aborting_driver driver(at_once);
    owner o;
    ZEL::TEventSemaphore stop(true);
    CLineReader reader(driver, INVALID_HANDLE_VALUE, stop.Handle(), o);
    HANDLE thread = CreateThread(nullptr, 0, run_reader, &reader, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // At 600 ms with a pause of at least 50 ms between reads, at most about 12 reads fit. The
    // limit of 14 leaves room for timing.
    Sleep(600);
    stop.Set();
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);

    const auto calls = driver.calls();
    int reads = 0;
    double last_read = -1e9;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].first != 'r') continue;
      ++reads;
      // Every read before this one failed: its error was cleared, and the
      // pause lay between the two.
      if (reads > 1) {
        EXPECT_EQ(calls[i - 1].first, 'c');
        // 49 ms rather than 50 allows for the timer's rounding.
        EXPECT_GE(calls[i].second - last_read, 49.0);
      }
      last_read = calls[i].second;
      // Counting stops after 50 reads, so a reader retrying with no pause fails the checks without
      // walking a huge log.
      if (reads > 50) break;
    }
    EXPECT_GE(reads, 2);
    EXPECT_LE(reads, 14);
    // Every failed read that was followed by a retry reset the decoder.
    EXPECT_GE(o.decoder_resets.load(), reads - 1);
  }
}

TEST(RasperReader, TheLineSettingsClearTheDriversAbortOnError) {
  struct driver : aborting_driver {
    driver() : aborting_driver(true) {}
    // The driver reports abort-on-error set and 9600 baud. The settings must replace both with
    // 115200, 8N1 and no abort-on-error.
    BOOL GetState(HANDLE, DCB* d) noexcept override {
      d->fAbortOnError = TRUE;
      d->BaudRate = 9600;
      return TRUE;
    }
    BOOL SetState(HANDLE, DCB* d) noexcept override {
      set = *d;
      return TRUE;
    }
    DCB set{};
  } io;
  ASSERT_TRUE(SetLineSettings(io, INVALID_HANDLE_VALUE));
  EXPECT_EQ(io.set.fAbortOnError, 0u);
  EXPECT_EQ(io.set.BaudRate, 115200u);
  EXPECT_EQ(io.set.ByteSize, 8);
  EXPECT_EQ(io.set.Parity, NOPARITY);
  EXPECT_EQ(io.set.StopBits, ONESTOPBIT);
}
