/*
 * Runs the receive side of a port. Run keeps an overlapped read and, when asked, a comm-event wait
 * outstanding, hands bytes and failures to its Owner, and returns once the stop event is set or a
 * wait fails. SetLineSettings prepares a newly opened port. Every system call goes through
 * CPortIo, so the same loop runs against the driver or against a test's own implementation.
 */
#include "LineReader.h"

namespace {
constexpr DWORD kReadSize = 4096;
}  // namespace

CWin32PortIo& CWin32PortIo::Instance() noexcept {
  // A function-local static, built once on first use; it keeps no state, so every engine shares
  // it.
  static CWin32PortIo io;
  return io;
}

bool SetLineSettings(CPortIo& io, HANDLE port) noexcept {
  // The current state is read first, so the fields not set here keep the driver's values.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!io.GetState(port, &dcb)) return false;
  dcb.BaudRate = 115200;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = TRUE;
  dcb.fOutxDsrFlow = TRUE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.EvtChar = static_cast<char>(0x81);
  dcb.EofChar = static_cast<char>(0xFF);
  dcb.fAbortOnError = FALSE;
  return io.SetState(port, &dcb) != FALSE;
}

// A failed wait also counts as a pause that ran out.
bool CLineReader::Pause() noexcept { return WaitForSingleObject(m_stop, retry_pause) != WAIT_OBJECT_0; }

bool CLineReader::ReadFailed(DWORD error) noexcept {
  // A read that timed out with nothing to read (Wine's ending of it).
  if (error == ERROR_TIMEOUT) return true;
  // A driver that aborts reads after a line error keeps aborting them until
  // the error is cleared; the bytes of the frame under way are lost.
  if (error == ERROR_OPERATION_ABORTED)
    m_owner.ResetDecoder();
  else
    m_owner.ResetStep();
  DWORD errors = 0;
  m_io.ClearError(m_port, &errors);
  return Pause();
}

void CLineReader::Run(bool use_comm_events) noexcept {
  COverlapped read, event;
  BYTE buffer[kReadSize];
  DWORD event_mask = 0;
  bool read_pending = false, event_pending = false;

  while (WaitForSingleObject(m_stop, 0) != WAIT_OBJECT_0) {
    if (!read_pending) {
      // The event is reset before the read is issued, so a signal left over from an earlier read
      // cannot pass for this read's completion.
      read.event.Reset();
      DWORD n = 0;
      // A read that completes at once is delivered, and the next read is issued straight away
      // without waiting.
      if (m_io.Read(m_port, buffer, kReadSize, &n, &read.ov)) {
        m_io.Result(m_port, &read.ov, &n, FALSE);
        if (n) m_owner.Deliver(buffer, n);
        continue;
      }
      const DWORD error = GetLastError();
      if (error == ERROR_IO_PENDING) {
        read_pending = true;
      } else {
        if (!ReadFailed(error)) break;
        continue;
      }
    }
    if (use_comm_events && !event_pending) {
      event.event.Reset();
      if (m_io.WaitEvent(m_port, &event_mask, &event.ov)) {
        // For a wait that completes at once, the event is set by hand, so the wait below handles
        // it the same way as a delayed completion.
        event.event.Set();
        event_pending = true;
      } else {
        const DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
          event_pending = true;
        } else if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER) {
          // The port has no comm events: read without them.
          use_comm_events = false;
        } else if (error != ERROR_OPERATION_ABORTED) {
          m_owner.ResetStep();
          if (!Pause()) break;
        }
      }
    }
    HANDLE handles[3] = {read.event.Handle(), m_stop, event.event.Handle()};
    // Index 0 is the read, 1 the stop event, and 2 the comm event; without a pending event wait
    // only the first two count. When several are signalled the lowest index is reported, so a
    // finished read is handled before stop.
    const DWORD r = WaitForMultipleObjects(event_pending ? 3 : 2, handles, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0) {
      read_pending = false;
      DWORD n = 0;
      const BOOL done = m_io.Result(m_port, &read.ov, &n, FALSE);
      const DWORD error = done ? ERROR_SUCCESS : GetLastError();
      // Bytes that a failed read did get are still handed on before the failure is handled.
      if (n) m_owner.Deliver(buffer, n);
      if (!done && !ReadFailed(error)) break;
    } else if (r == WAIT_OBJECT_0 + 2) {
      event_pending = false;
      DWORD n = 0;
      if (m_io.Result(m_port, &event.ov, &n, FALSE)) {
        if (event_mask & EV_ERR) {
          m_owner.ResetDecoder();
          DWORD errors = 0;
          m_io.ClearError(m_port, &errors);
        }
      } else if (GetLastError() != ERROR_OPERATION_ABORTED) {
        m_owner.ResetStep();
        if (!Pause()) break;
      }
    } else {
      break;
    }
  }
  // Nothing may still write into this frame's buffers.
  DWORD n = 0;
  if (read_pending) {
    // Cancelling does not end the operation by itself; the waiting Result blocks until the driver
    // has completed it.
    m_io.Cancel(m_port, &read.ov);
    m_io.Result(m_port, &read.ov, &n, TRUE);
  }
  if (event_pending) {
    m_io.Cancel(m_port, &event.ov);
    m_io.Result(m_port, &event.ov, &n, TRUE);
  }
}
