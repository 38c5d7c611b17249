// The reader of a port engine and the port calls it makes.
//
// CPortIo is the seam over the serial driver: the engine calls the system
// through CWin32PortIo, and a test plays a driver's failures through its own
// implementation (Wine's serial driver cannot produce them).
//
// CLineReader keeps one overlapped read (and, where the port has them, one
// comm-event wait) outstanding and hands every byte read to its owner. A
// failed read, whether it fails at once or after its wait, clears the line's
// error state and pauses before the next one, so that a driver that keeps
// failing reads never spins the thread.
#pragma once

#include <windows.h>

#include "Thread.h"

// One overlapped operation with its own manual-reset event.
struct COverlapped {
  COverlapped() noexcept { ov.hEvent = event.Handle(); }
  OVERLAPPED ov{};
  ZEL::TEventSemaphore event{true};
};

class CPortIo {
 public:
  virtual BOOL Read(HANDLE port, void* buffer, DWORD size, DWORD* read, OVERLAPPED* ov) noexcept = 0;
  virtual BOOL Result(HANDLE port, OVERLAPPED* ov, DWORD* count, BOOL wait) noexcept = 0;
  virtual BOOL WaitEvent(HANDLE port, DWORD* mask, OVERLAPPED* ov) noexcept = 0;
  virtual BOOL ClearError(HANDLE port, DWORD* errors) noexcept = 0;
  virtual BOOL Cancel(HANDLE port, OVERLAPPED* ov) noexcept = 0;
  virtual BOOL GetState(HANDLE port, DCB* dcb) noexcept = 0;
  virtual BOOL SetState(HANDLE port, DCB* dcb) noexcept = 0;

 protected:
  ~CPortIo() = default;
};

class CWin32PortIo final : public CPortIo {
 public:
  BOOL Read(HANDLE port, void* buffer, DWORD size, DWORD* read, OVERLAPPED* ov) noexcept override {
    return ReadFile(port, buffer, size, read, ov);
  }
  BOOL Result(HANDLE port, OVERLAPPED* ov, DWORD* count, BOOL wait) noexcept override {
    return GetOverlappedResult(port, ov, count, wait);
  }
  BOOL WaitEvent(HANDLE port, DWORD* mask, OVERLAPPED* ov) noexcept override { return WaitCommEvent(port, mask, ov); }
  BOOL ClearError(HANDLE port, DWORD* errors) noexcept override { return ClearCommError(port, errors, nullptr); }
  BOOL Cancel(HANDLE port, OVERLAPPED* ov) noexcept override { return CancelIoEx(port, ov); }
  BOOL GetState(HANDLE port, DCB* dcb) noexcept override { return GetCommState(port, dcb); }
  BOOL SetState(HANDLE port, DCB* dcb) noexcept override { return SetCommState(port, dcb); }

  static CWin32PortIo& Instance() noexcept;
};

// Sets the line settings of a new port: 115200 baud 8N1, binary, output
// flow control by CTS and DSR, DTR on, RTS off, no XON/XOFF, event
// character 0x81, end-of-file character 0xFF. A line error must not abort
// every later read and write until someone clears it: the driver's
// abort-on-error is cleared. False with the system's error when refused.
bool SetLineSettings(CPortIo& io, HANDLE port) noexcept;

class CLineReader {
 public:
  // Where the bytes and the failures go.
  class Owner {
   public:
    virtual void Deliver(const BYTE* data, DWORD count) noexcept = 0;
    virtual void ResetDecoder() noexcept = 0;
    // The engine's reset step (modem status, decoder, writer cancel, abort).
    virtual void ResetStep() noexcept = 0;

   protected:
    ~Owner() = default;
  };

  // A failed read or comm-event wait is not retried sooner than this.
  static constexpr DWORD retry_pause = 50;

  CLineReader(CPortIo& io, HANDLE port, HANDLE stop, Owner& owner) noexcept
      : m_io(io), m_port(port), m_stop(stop), m_owner(owner) {}

  // Reads until the stop event is set; comm events are waited for only
  // when asked (and given up when the port has none).
  void Run(bool use_comm_events) noexcept;

 private:
  // After a failed read: false when the stop event came during the pause.
  bool ReadFailed(DWORD error) noexcept;
  bool Pause() noexcept;

  CPortIo& m_io;
  HANDLE m_port;
  HANDLE m_stop;
  Owner& m_owner;
};
