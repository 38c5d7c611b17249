// Orvo::client_session: the client's dealings with the amplifier server,
// without a window. It owns the link, the held state and its string, the
// working protocol and its modified mark, the undo and redo histories and
// every request sent to the server; the main frame keeps the windows and
// listens to its signals.
//
//   Orvo::client_session session(log);
//   session.state_changed.connect([&] { rebuild_tree(); });
//   session.connect(false);
//   session.ApplyState();          // SetState with the held state
//
// One event at a time: a server event that arrives while an event is being
// handled, or while the session waits in one of its own calls to the server
// (a single-threaded apartment takes incoming calls inside that wait), is
// queued. Events are handled in arrival order once nothing of the session's
// is on the stack: when the outermost hold ends, the queue is drained at
// once, or, with a drain request set, at the request's turn (the frame posts
// a message, so a window whose handler made the call is not destroyed under
// it, and the queue is empty before the next input). Code of the frame that
// calls the server outside a session call takes a hold() for its length.
#pragma once

#include <windows.h>

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "OrvoImpl_h.h"
#include "comet/bstr.h"
#include "comet/ptr.h"
#include "comet/variant.h"
#include "core/records.h"
#include "error_report.h"
#include "frame_views.h"
#include "server_link.h"

namespace Orvo {

class client_session : public view_owner, public IServerEventHandler {
 public:
  // Records go to log.
  explicit client_session(CLogSink& log);
  client_session(const client_session&) = delete;
  client_session& operator=(const client_session&) = delete;

  // While a hold is alive, arriving events wait in the queue.
  class hold {
   public:
    explicit hold(client_session& session) noexcept;
    ~hold();
    hold(const hold&) = delete;
    hold& operator=(const hold&) = delete;

   private:
    client_session& m_session;
  };
  // Called when the outermost hold ends with events queued; without one
  // the queue is drained there and then.
  void set_drain_request(std::function<void()> request) { m_drain_request = std::move(request); }
  // Handles the queued events in arrival order, unless a hold is alive.
  void drain();
  std::size_t queued() const noexcept { return m_queue.size(); }

  // The connection (reset: Initialize after a Reset command). A failed
  // connect leaves the session disconnected and raises.
  void connect(bool reset);
  void disconnect() noexcept;
  // Disconnects, then connects with the reset flag.
  void reset();
  Orvo::IAmplifier* server() const noexcept { return m_link.server(); }
  bool connected() const noexcept { return m_link.connected(); }
  CServerLink& link() noexcept { return m_link; }

  // What the server last delivered.
  IAmplifierState* held_state() const noexcept override { return m_state.get(); }
  const comet::bstr_t& state_string() const noexcept { return m_state_string; }
  long amplifier_count() const noexcept { return m_amplifiers; }
  bool global_deblock() const noexcept { return m_global_deblock; }
  // Global deblock can be switched: a state with an amplifier is held.
  bool deblock_allowed() const noexcept { return m_state && m_amplifiers > 0 && connected(); }
  bool initialised() const noexcept { return m_initialised; }
  // CanCheckImpedance's last answer, and whether a check runs (from its
  // first OnImpedance to OnImpedanceEnd, OnReset, OnInitialize or a
  // disconnect).
  bool impedance_allowed() const noexcept { return m_impedance_allowed; }
  bool impedance_running() const noexcept { return m_impedance_running; }

  std::deque<comet::bstr_t>& undo_history() noexcept { return m_undo; }
  std::deque<comet::bstr_t>& redo_history() noexcept { return m_redo; }
  const std::deque<comet::bstr_t>& undo_history() const noexcept { return m_undo; }
  const std::deque<comet::bstr_t>& redo_history() const noexcept { return m_redo; }

  // The working protocol and its modified mark: set while the protocol
  // differs from the one stored under its name (update_modified), and
  // while a protocol opened could not be sent to the amplifiers.
  Orvo::protocol& protocol() noexcept { return m_protocol; }
  bool modified() const noexcept { return m_modified; }
  void update_modified(const Orvo::protocol* stored);
  // The working protocol is now the library's: its state is sent without
  // touching the histories.
  void open_protocol(const Orvo::protocol& opened);
  // The working protocol went into a library.
  void protocol_saved() noexcept { m_unsent = false; }

  // Sending: SendState passes a state (string or object) to SetState and
  // warns when it was applied in part; ApplyState first keeps the current
  // state string for Undo and, once sent, empties Redo; without a string
  // it sends the held state.
  bool SendState(const VARIANT& state);
  bool ApplyState(const BSTR state = nullptr) override;
  // Switches global deblock of every amplifier when it differs from the
  // held state's own setting.
  void SetGlobalDeblock(bool on);
  void Undo() { send_history_entry(m_undo, m_redo); }
  void Redo() { send_history_entry(m_redo, m_undo); }
  bool SendSerialNumber(const VARIANT& old_number, const VARIANT& new_number) override;
  // Starts a check of the object (stops the running one).
  void CheckImpedance(long id);
  void QueryImpedanceAllowed(long id);
  comet::com_ptr<ICollection> properties();

  // view_owner
  comet::com_ptr<IIdentifier> GetObjectByID(long id) override;
  void Log(const wchar_t* text, int level, HRESULT code) override { Orvo::Log(m_log, text, level, code); }
  std::vector<Orvo::wide_string> excluded_texts(const Orvo::wide_string& name) const override;

  // Server events, as the link delivers them.
  void OnInitialize(long success, BSTR message) override;
  void OnChange(const VARIANT& state) override;
  void OnImpedance(long id, const VARIANT& values) override;
  void OnImpedanceEnd() override;
  void OnError(long code, BSTR description) override;
  void OnReset() override;

  // What changed, once handled; a slot that throws is logged with the event.
  boost::signals2::signal<void(UINT text_id)> status;  // "Communicating..." or "Ready"
  boost::signals2::signal<void()> activity;            // the server was heard from
  boost::signals2::signal<void(bool success)> initialized;
  boost::signals2::signal<void()> state_changed;
  // A check started on the object (its first OnImpedance), and its readings
  // (those converted before a bad element).
  boost::signals2::signal<void(long id)> impedance_started;
  boost::signals2::signal<void(const std::vector<unsigned char>& values)> impedance;
  boost::signals2::signal<void()> impedance_closed;
  boost::signals2::signal<void()> disconnected;

 private:
  struct event {
    int kind;
    long number;
    comet::bstr_t text;
    comet::variant_t value;
  };
  bool take(event&& e);
  void handle(const event& e);
  void enter() noexcept { ++m_depth; }
  void leave();
  void event_start(const wchar_t* name, bool ready = true);
  void close_impedance();
  void change(const VARIANT& state);
  void impedance_readings(long id, const VARIANT& values);
  void send_history_entry(std::deque<comet::bstr_t>& from, std::deque<comet::bstr_t>& to);
  void drop_state() noexcept;

  CLogSink& m_log;
  CServerLink m_link{*this};
  comet::com_ptr<IAmplifierState> m_state;
  comet::bstr_t m_state_string;
  long m_amplifiers = 0;
  bool m_initialised = false, m_global_deblock = false;
  bool m_impedance_allowed = false, m_impedance_running = false;
  std::deque<comet::bstr_t> m_undo, m_redo;
  Orvo::protocol m_protocol;
  bool m_modified = true, m_unsent = false;

  std::deque<event> m_queue;
  int m_depth = 0;
  bool m_draining = false;
  std::function<void()> m_drain_request;
};

}  // namespace Orvo
