/*
 * Implements a port's engine. Open sets up the line, creates the packet receiver and the default
 * CRC generator, decoder and encoder, then starts the writer, reader and conversation (delegator)
 * threads. The reader feeds bytes to the decoder, and decoded packets reach the conversation
 * thread through m_packets; that thread judges them against the current conversation and asks
 * clients for replies. Send builds requests and replies and pushes them to m_writer_queue, which
 * the writer puts on the line with RTS low. ResetStep, run on line failures, sets m_cancel_write
 * and m_abort; FireAll carries rate, time-out and client events to every bound facade.
 */
#include "SerialImp.h"

#include <cstdio>

#include "PacketReceiver.h"
#include "core/active_servers.h"

using orvo::com::ptr;
using orvo::com::scoped_lock;
using rasper::end_reason;
using rasper::verdict;

namespace {

// The number of bytes taken from a packet's enumerator at a time, and the most handed to one
// WriteFile.
constexpr DWORD kWriteChunk = 2048;
// Each of the three threads gets this long to report that it has started.
constexpr DWORD kStartWait = 8000;
// How long a thread of an engine that is going may take to end.
constexpr DWORD kStopWait = 5000;
// The conversation thread's idle wait when no finished client is held; while one is held, the
// thread wakes every kFinishedHold instead so it can let the client go.
constexpr DWORD kIdleWait = 30000;
// How long the conversation thread holds a client whose conversation ended.
constexpr DWORD kFinishedHold = 2000;
// After the last packet, the writer waits this long with RTS low before raising it. A packet sent
// in that time skips the turn-around delay.
constexpr DWORD kRtsQuiet = 2000;
// A wait of the writer or the conversation thread that fails is not retried
// sooner than this.
constexpr DWORD kRetryPause = CLineReader::retry_pause;

// Wine's serial driver completes an overlapped read under the usual
// "return what is there, else wait briefly" time-outs only when the buffer
// is full, and refuses comm-event waits on a pseudo-terminal; under Wine the
// engine reads with "return when bytes arrive" and waits on no comm event.
bool RunningOnWine() noexcept {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // The test is whether ntdll exports wine_get_version.
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

CSerialImp::CSerialImp() = default;

CSerialImp::~CSerialImp() {
  // The threads are stopped before the receiver is unbound and the handle closed, so no thread is
  // left using either.
  StopThreads();
  if (m_receiver) m_receiver->Unbind();
  if (m_port != INVALID_HANDLE_VALUE) CloseHandle(m_port);
}

bool CSerialImp::ClosePort(DWORD milliseconds) noexcept {
  // The writer is stopped before the reader. If either does not end within the bound, false is
  // returned and the handle stays open. The exchange means the handle is closed only once, even
  // when ClosePort runs again through Dispose.
  if (!CWriterThread::Stop(milliseconds) || !CReaderThread::Stop(milliseconds)) return false;
  const HANDLE port = m_port.exchange(INVALID_HANDLE_VALUE);
  if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  return true;
}

// The engine is deleted only when the port closed and the conversation thread also ended.
// Otherwise it stays in memory, since one of its threads may still be running, and a message goes
// to the debugger.
void CSerialImp::Dispose(CSerialImp* engine) noexcept {
  const bool closed = engine->ClosePort(kStopWait);
  if (closed && engine->CDelegatorThread::Stop(kStopWait)) {
    delete engine;
    return;
  }
  // The packet receiver, an object of this server that keeps it running,
  // goes with the reader: the engine left behind must not hold up the end.
  if (closed && engine->m_receiver) {
    // The decoder's callback is cleared first, so it hands no packets to the receiver that is
    // being let go.
    if (ptr<IPacketDecoder> decoder = engine->m_decoder.Get()) decoder->SetCallback(nullptr);
    engine->m_receiver->Unbind();
    engine->m_receiver.reset();
  }
  char text[200];
  std::snprintf(text, sizeof text, "Rasper: a thread of the port %s did not end within %lu ms and is given up\n",
                engine->m_device.c_str(), static_cast<unsigned long>(kStopWait));
  OutputDebugStringA(text);
}

HRESULT CSerialImp::Open(const std::wstring& port_name, const std::string& device) noexcept {
  // Set before the open check, so an Open on an engine that is already open still resets the
  // time-out and returns S_OK.
  m_timeout = 10000;
  if (m_port != INVALID_HANDLE_VALUE) return S_OK;
  try {
    m_on_wine = RunningOnWine();
    // Share mode 0 opens the device exclusively, so a second CreateFile of the same device fails
    // at the system.
    HANDLE port = CreateFileA(rasper::device_path(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    auto fail = [&](HRESULT hr) {
      CloseHandle(port);
      return hr;
    };
    if (!SetLineSettings(CWin32PortIo::Instance(), port)) return fail(HRESULT_FROM_WIN32(GetLastError()));
    COMMTIMEOUTS timeouts{};
    // Off Wine, an interval of MAXDWORD with a multiplier of MAXDWORD and a constant of 5 makes
    // ReadFile return at once with what is queued. If nothing is queued, it returns as soon as a
    // byte arrives, or after 5 ms.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = m_on_wine ? 0 : MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = m_on_wine ? 0 : 5;
    if (!SetCommTimeouts(port, &timeouts)) return fail(HRESULT_FROM_WIN32(GetLastError()));
    // Asks the driver for 4096-byte input and output queues.
    if (!SetupComm(port, 4096, 4096)) return fail(HRESULT_FROM_WIN32(GetLastError()));
    // The members are set only once the line is set up, so a failure above leaves the engine
    // unopened.
    m_port = port;
    m_port_name = port_name;
    m_device = device;

    ptr<IPacketDecoderCallback> receiver;
    HRESULT hr = CPacketReceiver::make(receiver);
    if (SUCCEEDED(hr)) {
      // make's new reference is taken over as the concrete type; attach adds no reference.
      m_receiver = ptr<CPacketReceiver>::attach(static_cast<CPacketReceiver*>(receiver.detach()));
      m_receiver->Bind(this);
      hr = CreateComponents();
    }
    if (SUCCEEDED(hr) && !StartThreads()) hr = E_FAIL;
    // Every step is undone, so a later Open starts from scratch; StartThreads has already stopped
    // any thread it started.
    if (FAILED(hr)) {
      if (m_receiver) m_receiver->Unbind();
      m_receiver.reset();
      m_crc.Set(nullptr);
      m_decoder.Set(nullptr);
      m_encoder.Set(nullptr);
      CloseHandle(m_port);
      m_port = INVALID_HANDLE_VALUE;
    }
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// All three components are created before any is stored, so a failure leaves the engine's
// components as they were. The decoder is pointed at the receiver before it becomes current.
HRESULT CSerialImp::CreateComponents() noexcept {
  ptr<ICRCGenerator> crc;
  HRESULT hr = orvo::com::create_instance(L"Quarnell.CRCGenerator16", crc);
  if (FAILED(hr)) return hr;
  ptr<IPacketDecoder> decoder;
  hr = orvo::com::create_instance(L"Quarnell.StdDecoder", decoder);
  if (FAILED(hr)) return hr;
  hr = AttachDecoder(decoder.get());
  if (FAILED(hr)) return hr;
  ptr<IPacketEncoder> encoder;
  hr = orvo::com::create_instance(L"Quarnell.StdEncoder", encoder);
  if (FAILED(hr)) return hr;
  m_crc.Set(crc);
  m_decoder.Set(decoder);
  m_encoder.Set(encoder);
  return S_OK;
}

// Needs the receiver, which Open creates before CreateComponents runs; the decoder hands decoded
// packets to it.
HRESULT CSerialImp::AttachDecoder(IPacketDecoder* decoder) noexcept { return decoder->SetCallback(m_receiver.get()); }

bool CSerialImp::StartThreads() noexcept {
  // The threads start one at a time, each awaited before the next: writer, reader, then
  // conversation thread. Any failure stops all three.
  if (!CWriterThread::Start() || !CWriterThread::WaitStarted(kStartWait) || !CReaderThread::Start() ||
      !CReaderThread::WaitStarted(kStartWait) || !CDelegatorThread::Start() ||
      !CDelegatorThread::WaitStarted(kStartWait)) {
    StopThreads();
    return false;
  }
  return true;
}

void CSerialImp::StopThreads() noexcept {
  // The reader's pending read is cancelled by the reader itself.
  CWriterThread::Stop();
  CReaderThread::Stop();
  CDelegatorThread::Stop();
}

DWORD CSerialImp::Bind(CPortListener* facade) {
  // Cookies count up from m_next_cookie and are not reused. A bad_alloc from the list reaches the
  // facade's Bind.
  scoped_lock hold(m_facade_lock);
  m_facades.emplace_back(m_next_cookie, facade);
  return m_next_cookie++;
}

void CSerialImp::Unbind(DWORD cookie) noexcept {
  // A cookie that is not found is ignored.
  scoped_lock hold(m_facade_lock);
  for (auto i = m_facades.begin(); i != m_facades.end(); ++i) {
    if (i->first == cookie) {
      m_facades.erase(i);
      return;
    }
  }
}

bool CSerialImp::FireAll(PortEvent event, LONG argument, bool dispatch_first) noexcept {
  std::vector<CPortSinks> all;
  try {
    // A facade stays bound while the lock is held; its sinks are called
    // after the lock is left.
    scoped_lock hold(m_facade_lock);
    // A bad_alloc while collecting leaves a partial list, so facades not yet reached hear nothing
    // of this event. The first veto stops the firing to the remaining facades and returns false.
    for (auto& facade : m_facades) all.push_back(facade.second->Sinks());
  } catch (const std::bad_alloc&) {
  }
  for (const CPortSinks& sinks : all)
    if (!sinks.Fire(event, argument, dispatch_first)) return false;
  return true;
}

// ---------------------------------------------------------------- clients

HRESULT CSerialImp::RequestConversation(ICommClient* client, BYTE address) {
  if (!client) return E_POINTER;
  // The request waits until the conversation thread is idle: only its idle wait list holds the
  // queue's event, so requests line up behind the conversation under way.
  m_client_queue.Push({ptr<ICommClient>(client), address});
  return S_OK;
}

HRESULT CSerialImp::RegisterClient(ICommClient* client, BYTE address, LONG* registered) {
  if (!client || !registered) return E_POINTER;
  *registered = 0;
  // An address out of range gives S_OK with *registered 0, and so does an address whose client
  // still answers IsAlive. Example: address 5 is held by a client whose IsAlive fails, so the new
  // client takes it, *registered becomes 1 and ClientRegistered fires with 5. The replaced client
  // is released when held goes out of scope, after the lock.
  if (address >= rasper::device_address_count) return S_OK;
  // The held client is asked outside the lock: the call may cross processes.
  ptr<ICommClient> held;
  {
    scoped_lock hold(m_address_lock);
    held = m_clients[address];
  }
  if (held && SUCCEEDED(held->IsAlive())) return S_OK;
  {
    scoped_lock hold(m_address_lock);
    ptr<ICommClient>& slot = m_clients[address];
    // Another caller took the address meanwhile.
    if (slot && slot.get() != held.get()) return S_OK;
    held = std::move(slot);
    slot = ptr<ICommClient>(client);
  }
  *registered = 1;
  FireAll(PortEvent::ClientRegistered, address, false);
  return S_OK;
}

HRESULT CSerialImp::UnregisterClient(ICommClient* client) {
  if (!client) return E_POINTER;
  std::vector<BYTE> cleared;
  std::vector<ptr<ICommClient>> released;
  {
    scoped_lock hold(m_address_lock);
    // One client may hold several addresses; each is cleared and gets its own ClientUnregistered
    // event. The clients are released after the lock, when released goes out of scope.
    for (unsigned a = 0; a < rasper::device_address_count; ++a) {
      if (m_clients[a].get() == client) {
        released.push_back(std::move(m_clients[a]));
        cleared.push_back(static_cast<BYTE>(a));
      }
    }
  }
  for (BYTE a : cleared) FireAll(PortEvent::ClientUnregistered, a, false);
  return cleared.empty() ? S_FALSE : S_OK;
}

HRESULT CSerialImp::GetClient(BYTE address, ICommClient** client) {
  if (!client) return E_POINTER;
  *client = nullptr;
  if (address >= rasper::device_address_count) return E_FAIL;
  scoped_lock hold(m_address_lock);
  if (!m_clients[address]) return E_FAIL;
  // copy_to gives the caller its own reference.
  return m_clients[address].copy_to(client);
}

// ------------------------------------------------------- rate and time-out

HRESULT CSerialImp::GetBaudRate(LONG* rate) noexcept {
  if (!rate) return E_POINTER;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(m_port, &dcb)) return HRESULT_FROM_WIN32(GetLastError());
  *rate = static_cast<LONG>(dcb.BaudRate);
  return S_OK;
}

HRESULT CSerialImp::SetBaudRate(LONG rate) noexcept {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // The state is read before the sinks are asked, so a port that cannot report its state fails
  // without any event. BaudRateChanged fires only after the driver has taken the rate.
  if (!GetCommState(m_port, &dcb)) return E_FAIL;
  if (!FireAll(PortEvent::BaudRateChanging, rate, true)) return E_FAIL;
  dcb.BaudRate = static_cast<DWORD>(rate);
  if (!SetCommState(m_port, &dcb)) return E_FAIL;
  FireAll(PortEvent::BaudRateChanged, 0, true);
  return S_OK;
}

HRESULT CSerialImp::SetConversationTimeout(LONG milliseconds) noexcept {
  if (!FireAll(PortEvent::ConversationTimeoutChanging, milliseconds, true)) return E_FAIL;
  m_timeout = milliseconds;
  // This wakes the conversation thread's busy wait, which then measures the new time-out from the
  // start of the wait under way.
  m_timeout_changed.Set();
  FireAll(PortEvent::ConversationTimeoutChanged, 0, true);
  return S_OK;
}

// ------------------------------------------------------------ reset step

void CSerialImp::ResetStep() noexcept {
  // The modem status is read for its side effect on the driver; ports
  // without modem lines (a pseudo-terminal under Wine) refuse it, which
  // must not stop the port.
  DWORD status = 0;
  GetCommModemStatus(m_port, &status);
  if (ptr<IPacketDecoder> decoder = m_decoder.Get()) decoder->Reset();
  // m_cancel_write cuts short the packet being written; m_abort makes the conversation thread end
  // the conversation under way.
  m_cancel_write.Set();
  m_abort.Set();
}

void CSerialImp::SetRts(bool on) noexcept {
  // Refused where the port has no modem lines; the port goes on regardless.
  EscapeCommFunction(m_port, on ? SETRTS : CLRRTS);
}

// ---------------------------------------------------------------- reader

DWORD CSerialImp::RunReader() noexcept {
  bool use_comm_events = !m_on_wine;
  if (use_comm_events) {
    DWORD mask = 0;
    GetCommMask(m_port, &mask);
    // EV_ERR is added to the port's existing mask; if the mask cannot be set, the reader runs
    // without comm events.
    use_comm_events = SetCommMask(m_port, mask | EV_ERR) != FALSE;
  }
  CLineReader(CWin32PortIo::Instance(), m_port, CReaderThread::StopEvent(), *this).Run(use_comm_events);
  return 0;
}

void CSerialImp::Deliver(const BYTE* data, DWORD count) noexcept {
  // The bytes are counted before decoding, so BytesRead includes bytes a decoder may discard.
  InterlockedExchangeAdd(&m_bytes_read, static_cast<LONG>(count));
  if (ptr<IPacketDecoder> decoder = m_decoder.Get()) decoder->Decode(const_cast<BYTE*>(data), static_cast<LONG>(count));
}

void CSerialImp::ResetDecoder() noexcept {
  if (ptr<IPacketDecoder> decoder = m_decoder.Get()) decoder->Reset();
}

// ---------------------------------------------------------------- writer

bool CSerialImp::WriteChunk(const BYTE* data, DWORD size, OVERLAPPED& ov, HANDLE done) noexcept {
  // False when the writer is to stop.
  DWORD offset = 0;
  // A write may complete with fewer bytes than asked, so offset advances by what was written and
  // the loop writes the rest. False comes only from the stop event; a cancel or a failed write
  // returns true and gives up the rest of the chunk. A failure runs ResetStep, which sets
  // m_cancel_write, so RunWriter then drops the rest of the packet too.
  while (offset < size) {
    ResetEvent(done);
    DWORD n = 0;
    if (!WriteFile(m_port, data + offset, size - offset, &n, &ov)) {
      const DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING) {
        if (error != ERROR_OPERATION_ABORTED) ResetStep();
        return true;
      }
      // Index 0 is stop, 1 the completed write, and 2 the cancel.
      HANDLE handles[3] = {CWriterThread::StopEvent(), done, m_cancel_write.Handle()};
      const DWORD r = WaitForMultipleObjects(3, handles, FALSE, INFINITE);
      if (r != WAIT_OBJECT_0 + 1) {
        // On stop or cancel the write is cancelled and awaited, so the OVERLAPPED and the data are
        // no longer in use. Bytes that already went out still count.
        CancelIoEx(m_port, &ov);
        GetOverlappedResult(m_port, &ov, &n, TRUE);
        InterlockedExchangeAdd(&m_bytes_written, static_cast<LONG>(n));
        return r != WAIT_OBJECT_0;
      }
      if (!GetOverlappedResult(m_port, &ov, &n, FALSE)) {
        InterlockedExchangeAdd(&m_bytes_written, static_cast<LONG>(n));
        if (GetLastError() != ERROR_OPERATION_ABORTED) ResetStep();
        return true;
      }
    } else {
      GetOverlappedResult(m_port, &ov, &n, FALSE);
    }
    InterlockedExchangeAdd(&m_bytes_written, static_cast<LONG>(n));
    offset += n;
  }
  return true;
}

DWORD CSerialImp::RunWriter() noexcept {
  // wait is INFINITE while RTS is high, and kRtsQuiet once a burst has begun. Example: a packet at
  // t=0 lowers RTS; if no packet follows, the wait times out near t=2000 ms and RTS goes high.
  DWORD wait = INFINITE;
  COverlapped write;
  BYTE chunk[kWriteChunk];
  HANDLE stop = CWriterThread::StopEvent();
  for (bool running = true; running && !CWriterThread::StopRequested();) {
    HANDLE handles[2] = {stop, m_writer_queue.Event()};
    const DWORD r = WaitForMultipleObjects(2, handles, FALSE, wait);
    if (r == WAIT_OBJECT_0 + 1) {
      if (wait != kRtsQuiet) {
        // The first packet after a quiet period: RTS off, and a moment for
        // the line to turn.
        SetRts(false);
        wait = kRtsQuiet;
        Sleep(25);
      }
      // A cancel cuts short the write under way when it is asked for; one
      // asked for while the writer was idle must not cut the next packet.
      m_cancel_write.Reset();
      // The queue's event can wake the writer with nothing to pop, and a null packet is skipped.
      std::optional<ptr<IEnumBYTE>> packet = m_writer_queue.Pop();
      if (!packet || !*packet) continue;
      for (;;) {
        ULONG fetched = 0;
        // A packet ends when Next fails or yields no bytes.
        if (FAILED((*packet)->Next(kWriteChunk, chunk, &fetched)) || fetched == 0) break;
        if (!WriteChunk(chunk, fetched, write.ov, write.event.Handle())) {
          running = false;
          break;
        }
        // Set by ResetStep, or by a packet that interrupts a conversation; the rest of this packet
        // is dropped.
        if (m_cancel_write.IsSet()) break;
      }
    } else if (r == WAIT_TIMEOUT) {
      SetRts(true);
      wait = INFINITE;
    } else if (r == WAIT_OBJECT_0) {
      break;
    } else {
      Sleep(kRetryPause);
    }
  }
  SetRts(true);
  return 0;
}

// ---------------------------------------------------------- conversations

void CSerialImp::Send(BYTE id, BYTE address, const BYTE* payload, std::size_t size) noexcept {
  // The frame is id, address, payload, then the generator's CRC bytes, and the CRC covers the
  // header and payload. Without a generator no CRC bytes follow; without an encoder nothing is
  // sent. Example: id 7, address 3, 4 payload bytes and a 2-byte CRC give the encoder 8 bytes.
  BYTE header[2] = {id, address};
  ptr<ICRCGenerator> crc = m_crc.Get();
  if (crc) {
    crc->Reset();
    crc->AddData(header, 2);
    if (size) crc->AddData(const_cast<BYTE*>(payload), static_cast<LONG>(size));
    crc->EndGenerate();
  }
  ptr<IPacketEncoder> encoder = m_encoder.Get();
  if (!encoder) return;
  encoder->BeginPacket();
  encoder->AddData(header, 2);
  if (size) encoder->AddData(const_cast<BYTE*>(payload), static_cast<LONG>(size));
  if (crc) {
    SHORT count = 0;
    crc->get_ByteCount(&count);
    for (SHORT i = 0; i < count; ++i) {
      BYTE b = 0;
      if (SUCCEEDED(crc->GetByte(i, &b))) encoder->AddData(&b, 1);
    }
  }
  ptr<IEnumBYTE> bytes;
  if (SUCCEEDED(encoder->EndPacket(bytes.put())) && bytes) {
    try {
      // On bad_alloc the packet is dropped.
      m_writer_queue.Push(std::move(bytes));
    } catch (const std::bad_alloc&) {
    }
  }
}

void CSerialImp::EndConversation(end_reason reason, int line, bool invalid_packet) noexcept {
  // Indexed by the end reason's value; a value of 0 writes nothing to the debugger.
  static const char* const names[] = {nullptr, "OnConversationTerminated(TimedOut) %s: %d\n",
                                      "OnConversationTerminated(Interrupted) %s: %d\n",
                                      "OnConversationTerminated(InvalidPacketReceived) %s: %d\n"};
  const auto r = static_cast<int>(reason);
  if (r > 0) {
    char text[160];
    // An invalid packet read from the line has its own line in the output.
    const char* format = invalid_packet ? "OnConversationTerminated(InvalidPacketRecieved) %s: %d\n" : names[r];
    std::snprintf(text, sizeof text, format, "SerialImp", line);
    OutputDebugStringA(text);
  }
  // m_current is cleared and the conversation ended before the client is told, so the client's
  // callback runs while the engine is already idle.
  ptr<ICommClient> client = std::move(m_current);
  m_conversation.end();
  if (!client) return;
  client->OnConversationTerminated(r);
  try {
    // After its callback the client is held in m_finished with the time its conversation ended,
    // and DropFinished lets it go later.
    m_finished.push_back({std::move(client), GetTickCount64()});
  } catch (const std::bad_alloc&) {
  }
}

void CSerialImp::DropFinished(ULONGLONG now) noexcept {
  // Keeps, in order, the entries younger than kFinishedHold. Example: entries ended at 1000 and
  // 2800, and now is 3500; their ages are 2500 and 700, so only the second stays.
  auto kept = m_finished.begin();
  for (auto& f : m_finished)
    if (now - f.at < kFinishedHold) *kept++ = std::move(f);
  m_finished.erase(kept, m_finished.end());
}

void CSerialImp::StartConversation(ptr<ICommClient> client, BYTE address) noexcept {
  m_current = std::move(client);
  const BYTE id = m_conversation.begin_request();
  BYTE* request = nullptr;
  LONG count = 0;
  // ProcessData with no data asks the client for its request. A failure or an empty request ends
  // the conversation at once as completed. CoTaskMemFree does nothing with null.
  const HRESULT hr = m_current->ProcessData(nullptr, 0, &request, &count);
  if (FAILED(hr) || !request || count <= 0) {
    CoTaskMemFree(request);
    EndConversation(end_reason::completed, __LINE__);
    return;
  }
  Sleep(21);
  Send(id, address, request, static_cast<std::size_t>(count));
  CoTaskMemFree(request);
}

void CSerialImp::Answer(const BYTE* p, std::size_t n, std::size_t c) noexcept {
  BYTE* reply = nullptr;
  LONG count = 0;
  // The payload lies between the 2-byte header and the c CRC bytes. Example: n=10 and c=2 give 6
  // bytes from p+2. The reply goes to answer_address with the packet's id. An empty or failed
  // reply is still sent, as a header with no payload, and then the conversation ends.
  const LONG payload = static_cast<LONG>(n - c - 2);
  const HRESULT hr = m_current->ProcessData(const_cast<BYTE*>(p + 2), payload, &reply, &count);
  const bool empty = FAILED(hr) || !reply || count <= 0;
  Send(p[0], rasper::answer_address, reply, empty ? 0 : static_cast<std::size_t>(count));
  CoTaskMemFree(reply);
  if (empty) EndConversation(end_reason::completed, __LINE__);
}

void CSerialImp::HandlePacket(const std::vector<BYTE>& packet) noexcept {
  const BYTE* p = packet.data();
  const std::size_t n = packet.size();
  std::size_t c = 0;
  bool crc_ok = false;
  ptr<ICRCGenerator> crc = m_crc.Get();
  if (crc) {
    SHORT count = 0;
    LONG valid = 0;
    crc->Reset();
    // The check runs over the whole packet, CRC bytes included. c is the generator's byte count,
    // used to strip those bytes; without a generator c stays 0.
    crc->AddData(const_cast<BYTE*>(p), static_cast<LONG>(n));
    crc->EndCheck();
    crc_ok = SUCCEEDED(crc->get_ByteCount(&count)) && count >= 0 && SUCCEEDED(crc->get_Valid(&valid)) && valid;
    c = count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  const bool valid = rasper::packet_valid(n, static_cast<bool>(crc), c, crc_ok);
  verdict v = m_conversation.judge(valid, p, n, c);
  switch (v) {
    case verdict::invalid:
      OutputDebugStringA("Invalid packet recieved\n");
      // An invalid packet ends a conversation only when one is under way.
      if (m_conversation.current()) EndConversation(end_reason::invalid_packet, __LINE__, true);
      return;
    case verdict::completed:
      EndConversation(end_reason::completed, __LINE__);
      return;
    case verdict::answer:
      Answer(p, n, c);
      return;
    case verdict::drop:
      return;
    case verdict::interrupted:
      EndConversation(end_reason::interrupted, __LINE__);
      return;
    case verdict::interrupt:
      // The write is cut short and the conversation ends as interrupted. The packet is then judged
      // again with no conversation, and it takes the device path only if it now gets the device
      // verdict.
      m_cancel_write.Set();
      EndConversation(end_reason::interrupted, __LINE__);
      v = m_conversation.judge(valid, p, n, c);
      if (v != verdict::device) return;
      break;
    case verdict::device:
      break;
  }
  {
    // The client registered at the packet's address takes the conversation, and an address with no
    // client drops the packet. begin_device takes the packet's id.
    scoped_lock hold(m_address_lock);
    m_current = m_clients[p[1]];
  }
  if (!m_current) return;
  m_conversation.begin_device(p[0]);
  Answer(p, n, c);
}

DWORD CSerialImp::RunDelegator() noexcept {
  // Passing (SIZE_T)-1 for both sizes asks the system to trim the process's working set.
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
  ZEL::TWaitList idle, busy;
  try {
    // Both lists begin with stop (0), abort (1) and packets (2). Index 3 is the client queue on
    // the idle list and the time-out change on the busy list.
    for (ZEL::TWaitList* list : {&idle, &busy}) {
      list->Add(CDelegatorThread::StopEvent());
      list->Add(m_abort.Handle());
      list->Add(m_packets.Event());
    }
    idle.Add(m_client_queue.Event());
    busy.Add(m_timeout_changed.Handle());
  } catch (const std::bad_alloc&) {
    // If the lists cannot be built, the thread returns 1 without running the loop.
    return 1;
  }
  // A conversation's wait runs from here; a changed time-out bounds the
  // wait under way, counted from its start.
  ULONGLONG waiting_since = GetTickCount64();
  while (!CDelegatorThread::StopRequested()) {
    const bool in_conversation = m_conversation.current();
    DWORD r;
    if (in_conversation) {
      const ULONGLONG timeout = static_cast<ULONGLONG>(m_timeout.load());
      const ULONGLONG waited = GetTickCount64() - waiting_since;
      // Only the time left is waited. Example: with a time-out of 10000 ms and 4000 ms already
      // waited, the wait is 6000 ms. If the time-out changes to 3000 meanwhile, the continue below
      // keeps waiting_since, so the next pass finds 4000 ≥ 3000 and times out at once.
      r = waited >= timeout ? ZEL::TWaitList::TimedOut : busy.Wait(static_cast<DWORD>(timeout - waited));
    } else {
      r = idle.Wait(m_finished.empty() ? kIdleWait : kFinishedHold);
    }
    // Held clients are let go on every wake, whatever woke the thread.
    DropFinished(GetTickCount64());
    if (in_conversation && r == 3) continue;  // the time-out changed
    switch (r) {
      case 0:
        break;
      case 1:
        if (m_conversation.current()) EndConversation(end_reason::invalid_packet, __LINE__);
        break;
      case 2:
        // One packet is handled per wake.
        if (auto packet = m_packets.Pop()) HandlePacket(*packet);
        break;
      case 3:
        if (auto entry = m_client_queue.Pop()) StartConversation(std::move(entry->first), entry->second);
        break;
      case ZEL::TWaitList::TimedOut:
        if (in_conversation) {
          // The reset step also cuts short any write in progress. If the abort it sets wakes the
          // thread again, case 1 finds no conversation.
          ResetStep();
          EndConversation(end_reason::timed_out, __LINE__);
        }
        break;
      default:
        Sleep(kRetryPause);
        break;
    }
    if (r == 0) break;
    // Every wake except stop restarts the time-out window, so any packet, even a dropped one,
    // gives the conversation a full time-out again.
    waiting_since = GetTickCount64();
  }
  // Whoever is still in a conversation hears no more of it; the queued
  // requests and packets go with the engine.
  m_current.reset();
  m_finished.clear();
  return 0;
}
