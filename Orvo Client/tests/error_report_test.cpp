// What reaches the event log when a handler fails: one record per escaped
// exception, in the words of its kind, and the status text.
#include <objbase.h>
#include <oleauto.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "comet/error.h"
#include "error_report.h"
#include "recording_sink.h"
#include "testing/failing_callee.h"
#include "zel/errors.h"

using namespace Orvo;

namespace {

// Runs the thrower under guarded with a fresh recording sink and checks that exactly one record
// came out; the sink is returned by value so each case can read records[0], its level and code,
// and the status text.
template <class Throw>
CRecordingSink Report(Throw&& thrower) {
  CRecordingSink sink;
  guarded(sink, thrower);
  EXPECT_EQ(sink.records.size(), 1u);
  // A missing record has already failed the test above; the placeholder keeps the callers'
  // records[0] from reading past an empty vector.
  if (sink.records.empty()) sink.records.push_back({L"<none>", -1, 0});
  return sink;
}

// The system's text, as FormatMessageW gives it (line break included).
std::wstring SystemText(HRESULT hr) {
  wchar_t buffer[512];
  // FormatMessageW returns the count of characters written without the terminator, and 0 when the
  // system holds no text for the code, which yields an empty string.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 static_cast<DWORD>(hr), 0, buffer, 512, nullptr);
  return std::wstring(buffer, n);
}

// Drops every trailing CR and LF, since a reported com_error carries the system text without its
// line break while a thrown HRESULT keeps it.
std::wstring Trimmed(std::wstring text) {
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return text;
}

// Builds a COM error object; the help file is set only when one is given, which lets the client
// test show the text without the help parts.
orvo::com::ptr<IErrorInfo> ErrorObject(const wchar_t* description, const wchar_t* source, const wchar_t* help_file,
                                       DWORD context) {
  orvo::com::ptr<ICreateErrorInfo> create;
  EXPECT_EQ(CreateErrorInfo(create.put()), S_OK);
  create->SetDescription(const_cast<LPOLESTR>(description));
  create->SetSource(const_cast<LPOLESTR>(source));
  if (help_file) create->SetHelpFile(const_cast<LPOLESTR>(help_file));
  create->SetHelpContext(context);
  return create.as<IErrorInfo>();
}

const std::wstring failed = L"An error occurred communicating with the Orvo System";
// Used throughout as a failing code for which the system has no message text.
const HRESULT no_system_text = static_cast<HRESULT>(0xA00F1234);

TEST(ErrorReport, AServerFailureLogsItsDescriptionOrTheSystemText) {
  // A failed SetState whose server left a description.
  auto info = ErrorObject(L"The amplifier is busy", L"Orvo.Server", nullptr, 0);
  // The error object's description wins over the system text, and the code stays the thrown one,
  // E_FAIL.
  auto sink = Report([&] { throw comet::com_error(E_FAIL, info.get()); });
  EXPECT_EQ(sink.records[0].text, L"The amplifier is busy");
  EXPECT_EQ(sink.records[0].level, 3);
  EXPECT_EQ(sink.records[0].code, static_cast<HRESULT>(0x80004005));
  EXPECT_EQ(sink.status, failed);
  // Raised by the checked call of a callee that vouches for its information.
  auto callee = orvo::testing::make_failing_callee<true>(L"bad argument here");
  CLSID ignored;
  // The callee's failing call leaves its error information behind; raise picks it up through
  // IID_IPersist, so the logged text and code are the callee's.
  const HRESULT hr = callee->GetClassID(&ignored);
  sink = Report([&] { comet::raise(hr, callee.get(), IID_IPersist); });
  EXPECT_EQ(sink.records[0].text, L"bad argument here");
  EXPECT_EQ(sink.records[0].code, E_INVALIDARG);
  // Without a description: the system's text, else the fixed text.
  sink = Report([] { throw comet::com_error(E_OUTOFMEMORY); });
  EXPECT_EQ(sink.records[0].text, Trimmed(SystemText(E_OUTOFMEMORY)));
  // When FormatMessageW finds nothing either, the fixed text is logged but the original code is
  // kept.
  sink = Report([] { throw comet::com_error(no_system_text); });
  EXPECT_EQ(sink.records[0].text, L"No detailed error message available");
  EXPECT_EQ(sink.records[0].code, no_system_text);
}

TEST(ErrorReport, AClientComErrorLogsMessageSourceAndHelp) {
  auto info = ErrorObject(L"No such page", L"Orvo.View", L"orvo.chm", 4711);
  auto sink = Report([&] { throw zel::com_error(E_INVALIDARG, info.get()); });
  // A client error joins description, source, help file and help context with " - ".
  EXPECT_EQ(sink.records[0].text, L"No such page - Orvo.View - See help file: orvo.chm - Help context: 4711");
  EXPECT_EQ(sink.records[0].level, 3);
  EXPECT_EQ(sink.records[0].code, E_INVALIDARG);
  EXPECT_EQ(sink.status, failed);

  info = ErrorObject(L"No such page", L"Orvo.View", nullptr, 0);
  sink = Report([&] { throw zel::com_error(E_INVALIDARG, info.get()); });
  EXPECT_EQ(sink.records[0].text, L"No such page - Orvo.View");

  // With no error object there is no description or source, so the text is what() followed by " -
  // " and an empty source.
  const zel::com_error bare(E_ACCESSDENIED, nullptr);
  const std::string message = bare.what();
  sink = Report([&] { throw bare; });
  EXPECT_EQ(sink.records[0].text, std::wstring(message.begin(), message.end()) + L" - ");
}

TEST(ErrorReport, OtherExceptionsLogTheirMessages) {
  const zel::basic_com_error basic(E_ACCESSDENIED);
  const std::string message = basic.what();
  auto sink = Report([&] { throw basic; });
  EXPECT_EQ(sink.records[0].text, std::wstring(message.begin(), message.end()));
  EXPECT_EQ(sink.records[0].level, 3);
  EXPECT_EQ(sink.records[0].code, E_ACCESSDENIED);
  EXPECT_EQ(sink.status, failed);

  // Standard exceptions keep their message but, carrying no code, are logged as E_FAIL.
  sink = Report([] { throw std::runtime_error("disk full"); });
  EXPECT_EQ(sink.records[0].text, L"disk full");
  EXPECT_EQ(sink.records[0].level, 3);
  EXPECT_EQ(sink.records[0].code, E_FAIL);
  EXPECT_EQ(sink.status, failed);

  // A thrown value of no known kind gets the fixed text and E_FAIL.
  sink = Report([] { throw 42; });
  EXPECT_EQ(sink.records[0].text, L"No detailed error message available");
  EXPECT_EQ(sink.records[0].level, 3);
  EXPECT_EQ(sink.records[0].code, E_FAIL);
  EXPECT_EQ(sink.status, failed);
}

TEST(ErrorReport, AThrownHresultLogsTheSystemTextAtItsLevel) {
  auto sink = Report([] { throw static_cast<HRESULT>(E_ACCESSDENIED); });
  EXPECT_EQ(sink.records[0].text, SystemText(E_ACCESSDENIED));
  EXPECT_EQ(sink.records[0].level, 3);
  EXPECT_EQ(sink.records[0].code, E_ACCESSDENIED);
  EXPECT_EQ(sink.status, failed);

  // ERROR_FILE_NOT_FOUND is not a failure HRESULT, so it is logged at level 1 and the status
  // becomes "Not connected" instead of the failure text.
  sink = Report([] { throw static_cast<HRESULT>(ERROR_FILE_NOT_FOUND); });
  EXPECT_EQ(sink.records[0].text, SystemText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(sink.records[0].level, 1);
  EXPECT_EQ(sink.records[0].code, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(sink.status, L"Not connected");

  // With no system text the thrown HRESULT is logged as "<unknown> ", trailing space included.
  sink = Report([] { throw no_system_text; });
  EXPECT_EQ(sink.records[0].text, L"<unknown> ");
  EXPECT_EQ(sink.records[0].level, 3);
}

TEST(ErrorReport, LogTakesANullTextAsEmptyAndSetsTheStatusOnlyForFailures) {
  CRecordingSink sink;
  // A null text is recorded as empty; after this success record the status reads "Not connected",
  // not the failure text.
  Log(sink, nullptr, 1, S_OK);
  EXPECT_EQ(sink.records.at(0).text, L"");
  EXPECT_EQ(sink.status, L"Not connected");
  Log(sink, L"lost", 2, E_FAIL);
  EXPECT_EQ(sink.records.at(1).text, L"lost");
  EXPECT_EQ(sink.records.at(1).level, 2);
  EXPECT_EQ(sink.status, failed);
}

TEST(ErrorReport, AFailingSinkDoesNotStopTheReporter) {
  // Both sink methods throw, so the reporter has to swallow its sink's errors, both in guarded and
  // in Log itself.
  struct CBrokenSink : CLogSink {
    void add_record(const std::wstring&, int, HRESULT) override { throw std::runtime_error("log full"); }
    void set_status_text(const std::wstring&) override { throw std::runtime_error("no status bar"); }
  } sink;
  EXPECT_NO_THROW(guarded(sink, [] { throw std::runtime_error("first"); }));
  EXPECT_NO_THROW(Log(sink, L"text", 3, E_FAIL));
}

}  // namespace
