// The line server as its clients see it: Rasper started by COM, a port on
// a simulated device (tools/line_sim), clients and sinks in this process
// reached through the proxies Codrant.dll serves.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "CommServer_h.h"
#include "PacketCodec_h.h"
#include "com/ptr.h"
#include "helper/line_helper.h"
#include "line_device.h"
#include "line_session.h"
#include "registry/registry_key.h"
#include "test_client.h"
#include "testing/com_test.h"

using orvo::com::ptr;

namespace {

class RasperLine : public ::testing::Test {
 protected:
  // Every fixture test needs the shared port opened for it. The simulated device is reset with
  // "clear" and gets CRC checking back with "crc 1", so a test that turned CRC off does not pass
  // that on to the next.
  void SetUp() override {
    ASSERT_TRUE(g_port);
    g_device->command("clear");
    g_device->command("crc 1");
  }
};
}  // namespace

// ------------------------------------------------------------ conversations

TEST_F(RasperLine, ANewPortNumbersItsConversations61_122_55AndSendsIdAddressPayloadAndCrc) {
  // The script makes the device answer each request to address 16.
  g_device->command("script 16 -");
  auto client = make_client({0x01});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(converse(client.get(), 16), 0);
  // Each log entry is the direction and then the packet in hex: id, address, payload. For
  // "rx:3d1001", the id is 0x3d = 61, the address is 0x10 = 16 and the payload is 01. The three
  // ids 0x3d, 0x7a and 0x37 are 61, 122 and 55, the numbers in the test name.
  EXPECT_EQ(g_device->log(),
            (std::vector<std::string>{"rx:3d1001", "tx:3d10", "rx:7a1001", "tx:7a10", "rx:371001", "tx:3710"}));
  // Zero bad frames means the device accepted the CRC of every frame the port sent.
  EXPECT_EQ(g_device->count().bad_frames, 0);
}

// A client made with no bytes asks with an empty request.
TEST_F(RasperLine, AnEmptyRequestEndsWithReason0AndPutsNothingOnTheWire) {
  auto client = make_client();
  EXPECT_EQ(converse(client.get(), 16), 0);
  // The pause gives a late write time to reach the device, so a zero count here really means
  // nothing was sent.
  Sleep(100);
  EXPECT_EQ(g_device->count().rx_bytes, 0);
}

TEST_F(RasperLine, ADeviceReplyWithPayloadIsGivenToTheClientAndAnsweredAt255WithTheSameId) {
  // The device's reply carries the payload 0a 0b.
  g_device->command("script 16 0a0b");
  auto client = make_client({0x02});
  EXPECT_EQ(converse(client.get(), 16), 0);
  EXPECT_EQ(client->payloads(), (std::vector<bytes>{{0x0A, 0x0B}}));
  const auto log = g_device->log();
  // The three entries are the request, the device's reply and the port's answer to that reply at
  // address 255 (ff).
  ASSERT_EQ(log.size(), 3u);
  // The id is the two hex digits after "rx:". From "rx:3d1002" it takes "3d", so the last entry
  // must be "rx:3dff".
  const std::string id = log[0].substr(3, 2);
  EXPECT_EQ(log[2], "rx:" + id + "ff");
}

TEST_F(RasperLine, ARequestWithoutAnswerEndsWithReason1AfterTheTimeout) {
  g_device->command("script 16 none");
  // A short timeout keeps the wait for the missing answer to 200 ms. Reason 1 marks a timeout.
  ASSERT_EQ(g_port->put_ConversationTimeout(200), S_OK);
  auto client = make_client({0x03});
  EXPECT_EQ(converse(client.get(), 16), 1);
  // The timeout is set on the shared port, so the 10000 ms that later tests expect is put back.
  EXPECT_EQ(g_port->put_ConversationTimeout(10000), S_OK);
}

TEST_F(RasperLine, ATimeOutOrRateOfZeroOrLessIsRefusedAndEveryClientsConversationStillEnds) {
  // A known value of 300 lets the test show that the refused puts below leave it unchanged.
  ASSERT_EQ(g_port->put_ConversationTimeout(300), S_OK);
  EXPECT_EQ(g_port->put_ConversationTimeout(-1), E_INVALIDARG);
  EXPECT_EQ(g_port->put_ConversationTimeout(0), E_INVALIDARG);
  EXPECT_EQ(g_port->put_BaudRate(0), E_INVALIDARG);
  EXPECT_EQ(g_port->put_BaudRate(-1), E_INVALIDARG);
  LONG timeout = 0, rate = 0;
  EXPECT_EQ(g_port->get_ConversationTimeout(&timeout), S_OK);
  EXPECT_EQ(g_port->get_BaudRate(&rate), S_OK);
  EXPECT_EQ(timeout, 300);
  EXPECT_EQ(rate, 115200);
  // The server's error text joins the source and the description with a bar.
  EXPECT_EQ(helper_text(7, {unknown_arg(g_port.get()), long_arg(1), long_arg(-1)}),
            L"Quarnell.CommServerConstructor|The conversation time-out must be a positive number of milliseconds");
  EXPECT_EQ(helper_text(7, {unknown_arg(g_port.get()), long_arg(2), long_arg(0)}),
            L"Quarnell.CommServerConstructor|The baud rate must be a positive number");
  // The first request goes unanswered: it times out, and the second
  // client's turn comes.
  g_device->command("script 16 none -");
  auto first = make_client({0x01});
  auto second = make_client({0x02});
  // Both requests are made before either ends. The second can only start after the first ends by
  // its 300 ms timeout with reason 1.
  ASSERT_EQ(g_port->RequestConversation(first.get(), 16), S_OK);
  ASSERT_EQ(g_port->RequestConversation(second.get(), 16), S_OK);
  EXPECT_EQ(first->wait_end(), 1);
  EXPECT_EQ(second->wait_end(), 0);
  EXPECT_EQ(g_port->put_ConversationTimeout(10000), S_OK);
}

TEST_F(RasperLine, AShorterTimeOutEndsAConversationAlreadyWaiting) {
  // The long timeout would keep the conversation waiting 10 s.
  ASSERT_EQ(g_port->put_ConversationTimeout(10000), S_OK);
  g_device->command("script 16 none");
  auto client = make_client({0x03});
  ASSERT_EQ(g_port->RequestConversation(client.get(), 16), S_OK);
  // The device has received the request, so the conversation is already waiting for the answer
  // before the timeout is shortened.
  ASSERT_EQ(g_device->wait("rx", 1), 1);
  ASSERT_EQ(g_port->put_ConversationTimeout(200), S_OK);
  // A 5000 ms limit, well under the old 10 s timeout, shows that the new 200 ms timeout reached
  // the waiting conversation.
  EXPECT_EQ(client->wait_end(5000), 1);
  EXPECT_EQ(g_port->put_ConversationTimeout(10000), S_OK);
}

TEST_F(RasperLine, APacketOfAHigherIdIsDroppedOnceAndTheSecondInterrupts) {
  g_device->command("script 16 127/01;127/02");
  auto client = make_client({0x04});
  // As the test name has it, the first packet under the higher id is dropped and the second ends
  // the conversation with reason 2. Neither payload reaches the client.
  EXPECT_EQ(converse(client.get(), 16), 2);
  EXPECT_TRUE(client->payloads().empty());
}

TEST_F(RasperLine, APacketOfALowerIdInterruptsAndOpensTheDevicesOwnConversation) {
  auto device_client = make_client();
  LONG registered = 0;
  // The client at address 16 is there to take the device's own conversation that the interrupting
  // packet opens.
  ASSERT_EQ(g_port->RegisterClient(device_client.get(), 16, &registered), S_OK);
  g_device->command("script 16 0/0102");
  auto client = make_client({0x05});
  EXPECT_EQ(converse(client.get(), 16), 2);
  EXPECT_TRUE(client->payloads().empty());
  // The interrupting packet is the device's: answered at 255 under its id.
  EXPECT_EQ(device_client->wait_end(), 0);
  EXPECT_EQ(device_client->payloads(), (std::vector<bytes>{{0x01, 0x02}}));
  // Two rx entries are the client's request and the port's answer at 255 to the device's packet
  // under id 00.
  g_device->wait("rx", 2);
  EXPECT_EQ(g_device->log().back(), "rx:00ff");
  // The registration at 16 is removed so it does not outlive the test on the shared port.
  g_port->UnregisterClient(device_client.get());
}

TEST_F(RasperLine, ADevicePacketWithoutPayloadIsDroppedAndOneWithPayloadAtARegisteredAddressIsAnswered) {
  auto client = make_client({}, {});
  LONG registered = 0;
  ASSERT_EQ(g_port->RegisterClient(client.get(), 20, &registered), S_OK);
  EXPECT_NE(registered, 0);
  // The device sends three packets. Id 6 is at address 20 with no payload, id 7 is at the
  // unregistered address 21, and id 8 is at address 20 with payload 09.
  g_device->command("send 6 20 -");
  g_device->command("send 7 21 09");
  g_device->command("send 8 20 09");
  EXPECT_EQ(client->wait_end(), 0);
  EXPECT_EQ(client->payloads(), (std::vector<bytes>{{0x09}}));
  g_device->wait("rx", 1);
  EXPECT_EQ(g_device->log().back(), "rx:08ff");
  // One received frame shows that only the id 8 packet was answered: the other two got nothing
  // from the port.
  EXPECT_EQ(g_device->count().rx_frames, 1);
  EXPECT_EQ(g_port->UnregisterClient(client.get()), S_OK);
  // A second unregistration finds the client already gone and returns S_FALSE.
  EXPECT_EQ(g_port->UnregisterClient(client.get()), S_FALSE);
}

TEST_F(RasperLine, WithoutACrcGeneratorPacketsGoBareAndCountFromFourBytes) {
  VARIANT none;
  VariantInit(&none);
  none.vt = VT_UNKNOWN;
  // A VT_UNKNOWN with a null pointer takes the CRC generator off the port. The device is told to
  // expect no CRC to match.
  none.punkVal = nullptr;
  ASSERT_EQ(g_port->put_CRCGenerator(none), S_FALSE);
  g_device->command("crc 0");
  g_device->command("script 16 0a0b");
  auto client = make_client({0x06});
  EXPECT_EQ(converse(client.get(), 16), 0);
  EXPECT_EQ(client->payloads(), (std::vector<bytes>{{0x0A, 0x0B}}));
  // The first entry has the length of "rx:xx1006": two id digits, address 10 and payload 06. No
  // CRC bytes were sent.
  EXPECT_EQ(g_device->log().front().size(), std::string("rx:xx1006").size());
  // The CRC generator goes back on by ProgID, because SetUp turns the device's CRC checking on for
  // every later test.
  VARIANT progid = text_arg(L"Quarnell.CRCGenerator16");
  EXPECT_EQ(g_port->put_CRCGenerator(progid), S_OK);
  VariantClear(&progid);
}

TEST_F(RasperLine, TheByteCountersEqualWhatTheDeviceSawAndSent) {
  // The port's counters include earlier tests' traffic, so only their change over this test is
  // compared.
  LONG written0 = 0, read0 = 0, written1 = 0, read1 = 0;
  g_port->get_BytesWritten(&written0);
  g_port->get_BytesRead(&read0);
  g_device->command("script 16 0a0b");
  auto client = make_client({0x07, 0x81, 0xFF});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(converse(client.get(), 16), 0);
  // Six rx entries are three requests and three answers at 255, one per reply with payload. The
  // last answer is counted before the port's counters are read.
  g_device->wait("rx", 6);
  g_port->get_BytesWritten(&written1);
  g_port->get_BytesRead(&read1);
  const auto counts = g_device->count();
  // The bytes the port wrote are the bytes the device received, and the bytes the port read are
  // the bytes the device sent.
  EXPECT_EQ(written1 - written0, counts.rx_bytes);
  EXPECT_EQ(read1 - read0, counts.tx_bytes);
}

// ---------------------------------------------------------- clients, events

TEST_F(RasperLine, ClientEventsGoToVtableThenDispatchSinksAndAddress254RegistersNothing) {
  event_log events;
  ptr<_ICommServerEventMethods> vsink;
  ptr<IDispatch> dsink;
  ASSERT_EQ(vtable_sink::make(vsink, events), S_OK);
  ASSERT_EQ(dispatch_sink::make(dsink, events), S_OK);
  auto container = g_port.as<IConnectionPointContainer>();
  ptr<IConnectionPoint> vpoint, dpoint;
  ASSERT_EQ(container->FindConnectionPoint(IID__ICommServerEventMethods, vpoint.put()), S_OK);
  ASSERT_EQ(container->FindConnectionPoint(DIID__DCommServerEvents, dpoint.put()), S_OK);
  // The sinks write into this test's event log: they are unadvised however
  // the test ends, before the log goes.
  struct advice {
    IConnectionPoint* point;
    DWORD cookie = 0;
    void drop() {
      if (cookie) point->Unadvise(cookie);
      cookie = 0;
    }
    ~advice() { drop(); }
  } vadvice{vpoint.get()}, dadvice{dpoint.get()};
  ASSERT_EQ(vpoint->Advise(vsink.get(), &vadvice.cookie), S_OK);
  ASSERT_EQ(dpoint->Advise(dsink.get(), &dadvice.cookie), S_OK);

  auto client = make_client();
  // Starting at 1 shows that the call at 254 wrote 0 and did not just leave the value alone.
  LONG registered = 1;
  EXPECT_EQ(g_port->RegisterClient(client.get(), 254, &registered), S_OK);
  EXPECT_EQ(registered, 0);
  ptr<ICommClient> got;
  EXPECT_EQ(g_port->GetClient(254, got.put()), E_FAIL);
  EXPECT_EQ(g_port->RegisterClient(client.get(), 30, &registered), S_OK);
  EXPECT_NE(registered, 0);
  EXPECT_EQ(g_port->GetClient(30, got.put()), S_OK);
  // An address whose client is alive stays taken.
  auto second = make_client();
  // A second client at an address whose client is alive still gets S_OK, but registered comes back
  // 0.
  EXPECT_EQ(g_port->RegisterClient(second.get(), 30, &registered), S_OK);
  EXPECT_EQ(registered, 0);
  EXPECT_EQ(g_port->UnregisterClient(client.get()), S_OK);
  // Only address 30 raises events: two of them, each given to the vtable sink before the dispatch
  // sink. Address 254 and the refused second registration raise none.
  EXPECT_EQ(events.take(), (std::vector<std::string>{"v5:30", "d5:30", "v6:30", "d6:30"}));

  // Veto rounds ask the dispatch sinks first.
  LONG timeout = 0;
  EXPECT_EQ(g_port->put_ConversationTimeout(7000), S_OK);
  // Setting the timeout runs two veto rounds, and each round asks the dispatch sink first.
  EXPECT_EQ(events.take(), (std::vector<std::string>{"d3", "v3", "d4", "v4"}));
  static_cast<dispatch_sink*>(dsink.get())->refuse = true;
  EXPECT_EQ(g_port->put_ConversationTimeout(500), E_FAIL);
  // The dispatch sink's refusal ends the first round, so the vtable sink is never asked and the
  // timeout stays 7000.
  EXPECT_EQ(events.take(), (std::vector<std::string>{"d3"}));
  EXPECT_EQ(g_port->get_ConversationTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 7000);
  static_cast<dispatch_sink*>(dsink.get())->refuse = false;
  static_cast<vtable_sink*>(vsink.get())->refuse = true;
  EXPECT_EQ(g_port->put_BaudRate(9600), E_FAIL);
  // The vtable sink refuses in the first round, so no second round follows.
  EXPECT_EQ(events.take(), (std::vector<std::string>{"d1", "v1"}));

  // The sinks are unadvised first because the vtable sink still refuses. With it advised, the
  // restoring put would be vetoed.
  vadvice.drop();
  dadvice.drop();
  EXPECT_EQ(g_port->put_ConversationTimeout(10000), S_OK);
}

TEST_F(RasperLine, AComponentIsGivenByProgIdOrAsAnObjectWithItsInterface) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(L"Quarnell.StdEncoder");
  // A BSTR variant is read as a ProgID.
  EXPECT_EQ(g_port->put_Encoder(v), S_OK);
  VariantClear(&v);
  VARIANT decoder;
  VariantInit(&decoder);
  ASSERT_EQ(g_port->get_Decoder(&decoder), S_OK);
  ASSERT_EQ(decoder.vt, VT_UNKNOWN);
  // The decoder object lacks the encoder interface, so it is refused with E_NOINTERFACE.
  EXPECT_EQ(g_port->put_Encoder(decoder), E_NOINTERFACE);
  VariantClear(&decoder);
  v.vt = VT_I4;
  v.lVal = 1;
  // A variant that is neither a string nor an object is refused with E_INVALIDARG.
  EXPECT_EQ(g_port->put_Encoder(v), E_INVALIDARG);
  // The port still talks.
  g_device->command("script 16 -");
  auto client = make_client({0x08});
  EXPECT_EQ(converse(client.get(), 16), 0);
}

TEST_F(RasperLine, ADecoderTakenOffThePortHandsItNoMorePackets) {
  VARIANT old;
  VariantInit(&old);
  ASSERT_EQ(g_port->get_Decoder(&old), S_OK);
  ASSERT_EQ(old.vt, VT_UNKNOWN);
  auto old_decoder = ptr<IUnknown>(old.punkVal).as<IPacketDecoder>();
  ASSERT_TRUE(old_decoder);
  VARIANT progid = text_arg(L"Quarnell.StdDecoder");
  EXPECT_EQ(g_port->put_Decoder(progid), S_OK);
  VariantClear(&progid);
  ptr<IPacketDecoderCallback> callback;
  // Once replaced, the old decoder has no callback left, so packets the port reads no longer reach
  // it.
  EXPECT_EQ(old_decoder->GetCallback(callback.put()), S_FALSE);
  EXPECT_FALSE(callback);
  // This releases the test's own reference to the old decoder.
  VariantClear(&old);
  g_device->command("script 16 -");
  auto client = make_client({0x09});
  EXPECT_EQ(converse(client.get(), 16), 0);
}

// ------------------------------------------------------------- constructor

TEST_F(RasperLine, AttachOnlyToAPortNobodyOpenedIsRefusedNamingThePort) {
  HRESULT hr = S_OK;
  // The true argument asks to attach only. COM7 has no engine, so access is denied.
  EXPECT_FALSE(open_port(L"COM7", true, &hr));
  EXPECT_EQ(hr, E_ACCESSDENIED);
  // Error information stays in the server's process under Wine: read there.
  VARIANT port;
  VariantInit(&port);
  port.vt = VT_BSTR;
  port.bstrVal = SysAllocString(L"COM7");
  EXPECT_EQ(helper_text(1, {unknown_arg(g_constructor.get()), port}),
            L"Quarnell.CommServerConstructor|Unable to access port COM7");
  VariantClear(&port);
}

TEST_F(RasperLine, NullNamesAndNullOutPointers) {
  ptr<ICommServer> server;
  EXPECT_EQ(g_constructor->GetCommServer(nullptr, server.put()), E_POINTER);
  auto git = g_constructor.as<IRasperGIT>();
  ptr<IUnknown> object;
  EXPECT_EQ(git->GetInterface(nullptr, object.put()), E_POINTER);
  EXPECT_EQ(git->RegisterInterface(nullptr, g_port.get()), E_POINTER);
  // A null out pointer is refused by the proxy once the answer is back
  // (the call itself runs in the server), so only calls that hand out no
  // new object are tried here: an object handed out would never be freed.
  BSTR absent = SysAllocString(L"absent");
  EXPECT_EQ(git->GetInterface(absent, nullptr), HRESULT(0x800706F4));
  SysFreeString(absent);
  EXPECT_EQ(g_port->get_PortName(nullptr), HRESULT(0x800706F4));
}

TEST_F(RasperLine, EnumPortsListsThePortsUnderSerialComm) {
  // The registry value makes COM5 show up under SerialComm. It is deleted at the end so the key is
  // left as it was.
  auto key = orvo::registry::key::create(HKEY_LOCAL_MACHINE, L"Hardware\\DeviceMap\\SerialComm");
  ASSERT_TRUE(key);
  ASSERT_EQ(key.write_string(L"\\Device\\Serial4", L"COM5"), ERROR_SUCCESS);
  ptr<IEnumString> ports;
  ASSERT_EQ(g_constructor->EnumPorts(ports.put()), S_OK);
  bool found = false;
  LPOLESTR name = nullptr;
  ULONG fetched = 0;
  // Each name the enumerator hands out is freed with CoTaskMemFree, whether it matches or not.
  while (ports->Next(1, &name, &fetched) == S_OK) {
    if (std::wstring(name) == L"COM5") found = true;
    CoTaskMemFree(name);
  }
  EXPECT_TRUE(found);
  key.delete_value(L"\\Device\\Serial4");
}

TEST_F(RasperLine, CreateInProcessComponentOfAnUnknownClassFailsNamingBothGuids) {
  const GUID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  ptr<IUnknown> object;
  EXPECT_EQ(g_constructor->CreateInProcessComponent(unknown, IID_IUnknown, object.put()), REGDB_E_CLASSNOTREG);
  const std::wstring text = helper_text(2, {unknown_arg(g_constructor.get())});
  // The class GUID must appear in its registry form. {0x12345678, 0x1, 0x2, {1..8}} becomes
  // "{12345678-0001-0002-0102-030405060708}".
  EXPECT_NE(text.find(L"{12345678-0001-0002-0102-030405060708}"), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"{00020400-0000-0000-C000-000000000046}"), std::wstring::npos) << text;
  // A known class is made inside the server's process.
  EXPECT_EQ(g_constructor->CreateInProcessComponent(CLSID_StdEncoder, IID_IUnknown, object.put()), S_OK);
}

TEST_F(RasperLine, AnInterfaceOneProcessRegistersAnotherGets) {
  auto git = g_constructor.as<IRasperGIT>();
  auto client = make_client();
  BSTR name = SysAllocString(L"line test client");
  EXPECT_EQ(git->RegisterInterface(name, client.get()), S_OK);
  // Registering the same name again returns S_FALSE.
  EXPECT_EQ(git->RegisterInterface(name, client.get()), S_FALSE);
  const std::wstring child = orvo::testing::windows_path(g_self);
  // The child is this program run with "git-get". It looks the client up by name from another
  // process and calls IsAlive.
  EXPECT_EQ(orvo::testing::run_program(L"\"" + child + L"\" git-get"), 0);
  // At least one IsAlive call on the client shows that the child's call reached this process.
  EXPECT_GE(client->alive_calls.load(), 1);
  EXPECT_EQ(git->RevokeInterface(name), S_OK);
  EXPECT_EQ(git->RevokeInterface(name), S_FALSE);
  ptr<IUnknown> object;
  // A revoked name gives S_FALSE and a null object.
  EXPECT_EQ(git->GetInterface(name, object.put()), S_FALSE);
  EXPECT_FALSE(object);
  SysFreeString(name);
}

// -------------------------------------------------------- sharing and life

namespace {
// Runs n conversations of a client on a port one after another; how many
// did not end with reason 0.
int failed_conversations(ICommServer* port, test_client* client, int n) {
  int failed = 0;
  for (int i = 0; i < n; ++i) {
    // A conversation counts as failed when it cannot be requested, or when it does not end with
    // reason 0 within 10 s.
    if (port->RequestConversation(client, 16) != S_OK || client->wait_end(10000) != 0) ++failed;
  }
  return failed;
}
}  // namespace

TEST_F(RasperLine, EveryWayOfWritingTheDevicesNameReachesItsOneEngine) {
  // Every spelling attaches only, so each one must find the engine g_port already holds.
  for (const wchar_t* name : {L"\\\\.\\COM5", L"COM5:", L"com5 ", L" \\\\.\\com5:"}) {
    HRESULT hr = E_FAIL;
    EXPECT_TRUE(open_port(name, true, &hr)) << name;
    EXPECT_EQ(hr, S_OK) << name;
  }
  HRESULT hr = S_OK;
  // The length 6 keeps the embedded NUL and the X. Such a name is refused with E_INVALIDARG even
  // without attach-only.
  EXPECT_FALSE(open_port(std::wstring(L"COM5\0X", 6), false, &hr));
  EXPECT_EQ(hr, E_INVALIDARG);
  // Two clients on two names of the device talk at once; the device echoes
  // each request, and each client hears only its own.
  auto other = open_port(L"\\\\.\\COM5");
  ASSERT_TRUE(other);
  g_device->command("script 16 =");
  auto a = make_client({0xA1});
  auto b = make_client({0xB2});
  // The value -1 only becomes 0 if the thread really ran all its conversations.
  int b_failed = -1;
  std::thread talk_b([&] {
    // The thread joins the multithreaded apartment before it calls the port.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    b_failed = failed_conversations(other.get(), b.get(), 100);
    CoUninitialize();
  });
  EXPECT_EQ(failed_conversations(g_port.get(), a.get(), 100), 0);
  talk_b.join();
  EXPECT_EQ(b_failed, 0);
  // Each client hears 100 echoes of its own single byte and never the other client's.
  EXPECT_EQ(a->payloads(), std::vector<bytes>(100, bytes{0xA1}));
  EXPECT_EQ(b->payloads(), std::vector<bytes>(100, bytes{0xB2}));
}

TEST(RasperServer, APortAboveCom9OpensByTheNameThePortListGives) {
  // This test runs without the fixture, on a second simulated device at COM12.
  line_device com12("COM12");
  ASSERT_TRUE(com12.connected());
  HRESULT hr = E_FAIL;
  auto port = open_port(L"COM12", false, &hr);
  ASSERT_EQ(hr, S_OK);
  com12.command("script 16 -");
  auto client = make_client({0x01});
  EXPECT_EQ(failed_conversations(port.get(), client.get(), 1), 0);
  // One frame received shows the conversation really went out on COM12.
  EXPECT_EQ(com12.count().rx_frames, 1);
}

TEST(RasperServer, APortItsLastClientReleasedOpensAgainAtOnce) {
  // Releasing g_port leaves COM5 with no client. SetUp does not run here, so the device is cleared
  // by hand.
  g_port.reset();
  g_device->command("clear");
  g_device->command("script 16 -");
  auto client = make_client({0x01});
  for (int i = 0; i < 20; ++i) {
    HRESULT hr = E_FAIL;
    // Each iteration opens COM5 again right after the previous port was released at the end of the
    // loop body.
    auto port = open_port(line_port(), false, &hr);
    ASSERT_EQ(hr, S_OK) << "open " << i;
    EXPECT_EQ(failed_conversations(port.get(), client.get(), 1), 0) << "open " << i;
  }
  // The shared port is reopened for the tests that follow.
  g_port = open_port(line_port());
  ASSERT_TRUE(g_port);
}

TEST(RasperServer, TwoNamesInAnyCaseShareOneEngineUntilBothFacadesAreReleased) {
  // Without g_port, the two facades are COM5's only clients.
  g_port.reset();
  auto lower = open_port(L"com5");
  auto upper = open_port(L"COM5");
  ASSERT_TRUE(lower && upper);
  auto client = make_client();
  LONG registered = 0;
  ASSERT_EQ(lower->RegisterClient(client.get(), 40, &registered), S_OK);
  ptr<ICommClient> got;
  // The client registered through "com5" is found through "COM5", so both names reach one engine.
  EXPECT_EQ(upper->GetClient(40, got.put()), S_OK);
  got.reset();
  lower->UnregisterClient(client.get());
  lower.reset();
  HRESULT hr = E_FAIL;
  // Attaching through "Com5" succeeds while the upper facade still holds the engine. The returned
  // port is released at once.
  EXPECT_TRUE(open_port(L"Com5", true, &hr));
  EXPECT_EQ(hr, S_OK);
  upper.reset();
  // With both facades gone, attach-only finds no engine.
  EXPECT_FALSE(open_port(L"COM5", true, &hr));
  EXPECT_EQ(hr, E_ACCESSDENIED);
}

namespace {
// A client whose request never comes: the line server's call waits until
// the test lets it go.
class hung_client : public orvo::com::object<hung_client, ICommClient> {
 public:
  // Both events are manual-reset, so one SetEvent stays seen by every wait that follows.
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~hung_client() override {
    CloseHandle(entered);
    CloseHandle(released);
  }
  // The server's call signals that it arrived and then blocks until the test sets released.
  STDMETHODIMP ProcessData(BYTE*, LONG, BYTE** out, LONG* count) override {
    *out = nullptr;
    *count = 0;
    SetEvent(entered);
    WaitForSingleObject(released, INFINITE);
    return S_OK;
  }
  STDMETHODIMP OnConversationTerminated(LONG) override { return S_OK; }
  STDMETHODIMP IsAlive() override { return S_OK; }
  // The object answers for IDataProcessor as well as ICommClient.
  void* query_extra(REFIID iid) noexcept {
    return iid == IID_IDataProcessor ? static_cast<IDataProcessor*>(this) : nullptr;
  }
};
}  // namespace

// Ends the server: the last test.
TEST(RasperServer, TheServerEndsWhenTheLastClientLetsGoThoughAClientNeverReturns) {
  ptr<ICommClient> c;
  ASSERT_EQ(hung_client::make(c), S_OK);
  auto* hung = static_cast<hung_client*>(c.get());
  {
    auto com12 = open_port(L"COM12");
    ASSERT_TRUE(com12);
    ASSERT_EQ(com12->RequestConversation(c.get(), 16), S_OK);
    // Once entered is set, COM12's conversation thread is blocked inside ProcessData.
    ASSERT_EQ(WaitForSingleObject(hung->entered, 10000), WAIT_OBJECT_0);
  }
  // COM12's engine is going, its conversation thread held by the client;
  // COM5 goes and comes back meanwhile and talks.
  g_port.reset();
  g_port = open_port(line_port());
  ASSERT_TRUE(g_port);
  g_device->command("clear");
  g_device->command("script 16 -");
  auto client = make_client({0x01});
  EXPECT_EQ(converse(client.get(), 16), 0);

  // The process handle is opened before the last references go, so the server's exit can be waited
  // for.
  HANDLE rasper = OpenProcess(SYNCHRONIZE, FALSE, rasper_process());
  ASSERT_NE(rasper, nullptr);
  g_port.reset();
  g_constructor.reset();
  // The server must end within 30 s even though its call into the hung client has not returned.
  EXPECT_EQ(WaitForSingleObject(rasper, 30000), WAIT_OBJECT_0);
  CloseHandle(rasper);
  // Setting released only now lets the blocked call return after the server has ended.
  SetEvent(hung->released);
}

namespace {
// The child process of the interface-table test: gets the interface another
// process registered and calls it.
int git_get() {
  // The exit code is 2 when COM cannot start, 1 when the lookup or the call fails, and 0 when
  // IsAlive returns S_OK.
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 2;
  int rc = 1;
  {
    ptr<IRasperGIT> git;
    if (SUCCEEDED(orvo::com::create_instance(CLSID_CommServerConstructor, git, CLSCTX_LOCAL_SERVER))) {
      BSTR name = SysAllocString(L"line test client");
      ptr<IUnknown> object;
      if (git->GetInterface(name, object.put()) == S_OK) {
        auto client = object.as<ICommClient>();
        if (client && client->IsAlive() == S_OK) rc = 0;
      }
      SysFreeString(name);
    }
  }
  CoUninitialize();
  return rc;
}
}  // namespace

int main(int argc, char** argv) {
  // The same executable serves as the child of the interface-table test.
  if (argc > 1 && std::string(argv[1]) == "git-get") return git_get();
  return line_main(argc, argv);
}
