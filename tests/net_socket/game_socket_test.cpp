// The game socket against loopback peers the tests start: address fallback, failures, the
// ways a connection ends, whole frames through a small send buffer, and the hand-over of its
// events to the main thread.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <future>
#include <memory>
#include <thread>

#include <asio/read.hpp>
#include <asio/write.hpp>

#include "core/game_event_manager.h"
#include "engine_testing/testing.h"
#include "game_socket.h"
#include "net/protocol.h"
#include "socket_test_util.h"

namespace {

namespace qv = QVEngineProtocol;
using E = GameEventTypes;
using asio::ip::tcp;
using namespace std::chrono_literals;

// Drives a GameSocket over loopback connections, with name resolution scripted and its events
// written to a log that can be waited on. A typical test sets the host's addresses, starts an
// accept on another thread, connects, and waits for ConnectedToServer before it takes the peer's
// socket. It then ends or uses the connection and calls Settle before it checks the full event
// list, so that a late extra event would still be caught. Two suites check pure size and error
// conversions, and the last sends events through the game-event bus instead of the log.
class GameSocketTest : public ::testing::Test {
 protected:
  // These tests provoke warnings and errors on purpose, so echoing them is turned off. The console
  // is not owned by the fixture, hence the destructor turns echoing back on for whatever runs
  // next.
  GameSocketTest() : console(engine::Console::Current()) { engine::Console::Current().SetEchoToStderr(false); }
  ~GameSocketTest() override { engine::Console::Current().SetEchoToStderr(true); }

  std::unique_ptr<GameSocket> MakeSocket(GameSocketSettings settings = {}) {
    // The socket is given the log that events points to at this moment. A loop that wants a fresh
    // log per case must therefore replace it before making that case's socket.
    return std::make_unique<GameSocket>(events, resolver, settings);
  }
  // Gives background work up to 10 s to finish. A check that something did not happen, or happened
  // just once, means little before this returns true.
  bool Settle(GameSocket& s) { return s.WaitForPendingWork(10s); }

  engine::testing::ConsoleCapture console;
  std::shared_ptr<EventLog> events = std::make_shared<EventLog>();
  std::shared_ptr<ScriptedResolver> resolver = std::make_shared<ScriptedResolver>();
};

qv::ClientCustomMsg CustomWithText(size_t bytes, char fill) {
  qv::ClientCustomMsg m;
  auto* item = m.mutable_customargs()->add_args();
  item->set_type(qv::STRING);
  // The text is one character repeated, so frames with different fill characters cannot be swapped
  // or mixed without the received bytes showing it.
  item->set_stringval(std::string(bytes, fill));
  return m;
}

std::vector<uint8_t> FrameOf(const google::protobuf::Message& m) {
  // The expected bytes come from a codec separate from the socket's, with a log of its own that
  // nobody reads. Comparing against them tests how the socket moves bytes, not how messages are
  // encoded.
  EventLog sink;
  ProtobufAdapter codec(sink);
  return codec.Frame(m);
}

TEST_F(GameSocketTest, AHostWithTwoAddressesConnectsThroughTheOneThatListens) {
  struct Case {
    const char* listening;
    std::vector<std::string> resolved;
  };
  for (const Case& c : {Case{"127.0.0.1", {"::1", "127.0.0.1"}}, Case{"::1", {"127.0.0.1", "::1"}}}) {
    SCOPED_TRACE(c.listening);
    // The other address must refuse on this port: a server of another test listening there
    // would take the connection, and the accept below would wait for ever. A bound socket that
    // never listens keeps the port refused.
    const auto other = asio::ip::make_address(c.resolved.front());
    std::unique_ptr<Listener> held;
    // The guard uses only the blocking open and bind, so this io_context never needs to run. It is
    // declared before the socket because the socket depends on it and must be destroyed first.
    asio::io_context guardIo;
    tcp::socket guard(guardIo);
    for (int attempt = 0; attempt < 50 && !held; ++attempt) {
      auto l = std::make_unique<Listener>(c.listening);
      asio::error_code ec;
      guard.open(other.is_v4() ? tcp::v4() : tcp::v6());
      // Each attempt makes a new listener and tries to bind its port on the other address too. If
      // that port is taken there, the guard is closed so that it can be opened again, and the
      // listener is dropped.
      guard.bind(tcp::endpoint(other, l->port()), ec);
      if (ec) {
        guard.close();
      } else {
        held = std::move(l);
      }
    }
    ASSERT_TRUE(held) << "no port free on both loopback addresses";
    Listener& listener = *held;
    resolver->Set("localhost", c.resolved);
    auto socket = MakeSocket();
    // Accept blocks until a client arrives, so it runs on its own thread while this one goes on to
    // connect.
    auto accepted = std::async(std::launch::async, [&] { return listener.Accept(); });
    socket->Connect("localhost", listener.port());
    ASSERT_TRUE(events->WaitFor(E::ConnectedToServer));
    EXPECT_EQ(socket->State(), GameSocketStates::Connected);
    EXPECT_EQ(socket->ConnectedIPAddr(), asio::ip::make_address(c.listening));
    tcp::socket peer = accepted.get();
    socket->Disconnect();
    ASSERT_TRUE(Settle(*socket));
    // The refused first address must not be reported: an attempt fails only when no address is
    // left.
    EXPECT_EQ(events->Count(E::ConnectServerFailed), 0u);
    EXPECT_TRUE(console.Has("ConnectCallback socket = null"));
    events = std::make_shared<EventLog>();
    console.Clear();
  }
}

TEST_F(GameSocketTest, EveryFailedAttemptEndsInOneConnectServerFailed) {
  uint16_t refused = RefusingPort();
  resolver->Set("refusing", {"127.0.0.1", "::1"});
  resolver->Set("nowhere", {});
  struct Case {
    const char* host;
    bool failToStart;
    const char* log;
  };
  // The four cases stop at different stages: two addresses that both refuse, a name that resolves
  // to an empty list, a name the resolver does not know, and a resolver that cannot start. Only
  // the console line tells them apart; the event is the same.
  for (const Case& c : {Case{"refusing", false, "OnConnectFailed Failed to connect to server"},
                        Case{"nowhere", false, "OnConnectFailed Failed to connect to server"},
                        Case{"unknown", false, "GameSocket OnGetHostAddresses Failed to resolve DNS : unknown"},
                        Case{"refusing", true, "GameSocket Connect Failed to resolve DNS : refusing (resolver unavailable)"}}) {
    SCOPED_TRACE(c.host);
    events = std::make_shared<EventLog>();
    console.Clear();
    resolver->failToStart = c.failToStart;
    auto socket = MakeSocket();
    socket->Connect(c.host, refused);
    ASSERT_TRUE(events->WaitFor(E::ConnectServerFailed));
    ASSERT_TRUE(Settle(*socket));
    // Comparing the whole list catches a second report. The first case has two refusing addresses,
    // and reporting each would give two entries here.
    EXPECT_EQ(events->Ids(), std::vector<E>{E::ConnectServerFailed});
    EXPECT_EQ(socket->State(), GameSocketStates::Disconnected);
    EXPECT_TRUE(console.Has(engine::Channel::Warning, c.log)) << console.Dump();
  }
}

TEST_F(GameSocketTest, TheWayTheServerEndsAConnectionGivesItsReconnectCode) {
  struct Case {
    const char* name;
    bool reset;
    int32_t code;
  };
  for (const Case& c : {Case{"orderly close", false, GameSocket::SERVER_CLOSED}, Case{"reset", true, 10054}}) {
    SCOPED_TRACE(c.name);
    events = std::make_shared<EventLog>();
    Listener listener;
    resolver->Set("server", {"127.0.0.1"});
    auto socket = MakeSocket();
    auto accepted = std::async(std::launch::async, [&] { return listener.Accept(); });
    socket->Connect("server", listener.port());
    ASSERT_TRUE(events->WaitFor(E::ConnectedToServer));
    tcp::socket peer = accepted.get();
    // Lingering for 0 s makes close drop the connection with a reset instead of the normal closing
    // sequence. Without this both cases would be orderly closes.
    if (c.reset) peer.set_option(asio::socket_base::linger(true, 0));
    peer.close();
    ASSERT_TRUE(events->WaitFor(E::NetworkReconnect));
    ASSERT_TRUE(Settle(*socket));
    auto log = events->Events();
    // The size is asserted before the entries are indexed, so a missing event ends the test
    // instead of reading past the end of the list.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].id, E::ConnectedToServer);
    EXPECT_EQ(log[1].id, E::DisconnectedFromServer);
    EXPECT_EQ(log[2].id, E::NetworkReconnect);
    ASSERT_EQ(log[2].args.size(), 1u);
    // The code is the event's only argument: SERVER_CLOSED for an orderly close, 10054 for a
    // reset.
    EXPECT_EQ(log[2].args[0], engine::Value(c.code));
    EXPECT_EQ(socket->State(), GameSocketStates::Disconnected);
  }
}

// After a connection ends on the client's side the server sees it closed: it does not wait
// for a socket nobody reads any more.
bool PeerSeesTheEnd(tcp::socket& peer) {
  timeval limit{10, 0};  // a client that keeps the socket open fails the test, not hangs it
  setsockopt(peer.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::array<uint8_t, 64> buf{};
  std::error_code ec;
  // Data the client sent earlier is read and thrown away; only an error leaves the loop.
  for (;;) {
    peer.read_some(asio::buffer(buf), ec);
    // Both outcomes count as closed. Which one the peer sees can depend on timing, since a socket
    // closed with unread bytes may send a reset instead of an orderly end.
    if (ec) return ec == asio::error::eof || ec == asio::error::connection_reset;
  }
}

TEST_F(GameSocketTest, AbortedReceivesRaiseOnlyTheDisconnectAndCloseTheSocket) {
  struct Case {
    const char* name;
    std::error_code error;  // given to the receive of the peer's first bytes; none: as received
    std::vector<uint8_t> bytes;
    const char* log;
  };
  const Case cases[] = {
      {"connection aborted (10053)", asio::error::connection_aborted, {1}, nullptr},
      {"operation aborted (995)", asio::error::operation_aborted, {1}, nullptr},
      {"codec error: length field 0", {}, {0, 0, 0, 0, 101}, "GameSocket.OnReceive failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events = std::make_shared<EventLog>();
    console.Clear();
    Listener listener;
    resolver->Set("server", {"127.0.0.1"});
    GameSocketSettings settings;
    const std::error_code fault = c.error;
    // The hook gets the receive's real result and returns the one the socket is to act on. With no
    // fault set it passes the result through, so the third case reaches the codec with its bytes
    // as sent.
    settings.receiveFault = [fault](const std::error_code& ec) { return fault ? fault : ec; };
    auto socket = MakeSocket(settings);
    auto accepted = std::async(std::launch::async, [&] { return listener.Accept(); });
    socket->Connect("server", listener.port());
    ASSERT_TRUE(events->WaitFor(E::ConnectedToServer));
    tcp::socket peer = accepted.get();
    asio::write(peer, asio::buffer(c.bytes));
    ASSERT_TRUE(events->WaitFor(E::DisconnectedFromServer));
    EXPECT_TRUE(PeerSeesTheEnd(peer));
    ASSERT_TRUE(Settle(*socket));
    // Unlike an end caused by the server, these raise no NetworkReconnect.
    EXPECT_EQ(events->Ids(), (std::vector<E>{E::ConnectedToServer, E::DisconnectedFromServer}));
    EXPECT_EQ(socket->State(), GameSocketStates::Disconnected);
    if (c.log) {
      EXPECT_TRUE(console.Has(engine::Channel::Warning, c.log)) << console.Dump();
    }
  }
}

TEST_F(GameSocketTest, ReconnectClosesTheReplacedConnection) {
  Listener listener;
  resolver->Set("server", {"127.0.0.1"});
  auto socket = MakeSocket();
  auto first = std::async(std::launch::async, [&] { return listener.Accept(); });
  socket->Connect("server", listener.port());
  ASSERT_TRUE(events->WaitFor(E::ConnectedToServer));
  tcp::socket oldPeer = first.get();
  // Started only after the first accept has returned, so two threads never use the listener at
  // once.
  auto second = std::async(std::launch::async, [&] { return listener.Accept(); });
  socket->Reconnect();
  // The 2 counts from the start of the log: the first connection has already added one
  // ConnectedToServer, so waiting for one would return at once.
  ASSERT_TRUE(events->WaitFor(E::ConnectedToServer, 2));
  tcp::socket newPeer = second.get();
  EXPECT_TRUE(PeerSeesTheEnd(oldPeer));
  EXPECT_EQ(socket->State(), GameSocketStates::Connected);
  socket->Disconnect();
  EXPECT_TRUE(PeerSeesTheEnd(newPeer));
  ASSERT_TRUE(Settle(*socket));
  // Neither replacing a live connection nor closing one locally counts as losing the server.
  EXPECT_EQ(events->Count(E::DisconnectedFromServer), 0u);
}

TEST_F(GameSocketTest, ReconnectReachesTheRememberedHostAgain) {
  Listener listener;
  resolver->Set("server", {"127.0.0.1"});
  auto socket = MakeSocket();
  // Before any Connect there is no host to return to, so the call only logs a warning.
  socket->Reconnect();
  EXPECT_TRUE(console.Has(engine::Channel::Warning, "GameSocket Reconnect failed host isNull!"));

  auto first = std::async(std::launch::async, [&] { return listener.Accept(); });
  socket->Connect("server", listener.port());
  ASSERT_TRUE(events->WaitFor(E::ConnectedToServer));
  first.get().close();
  // Waiting for this event makes sure the old connection has ended before the next one is asked
  // for.
  ASSERT_TRUE(events->WaitFor(E::NetworkReconnect));

  auto second = std::async(std::launch::async, [&] { return listener.Accept(); });
  // Reconnect takes no arguments, so reaching the listener shows that both host and port were kept
  // from Connect.
  socket->Reconnect();
  ASSERT_TRUE(events->WaitFor(E::ConnectedToServer, 2));
  EXPECT_EQ(socket->State(), GameSocketStates::Connected);
  tcp::socket peer = second.get();
  socket->Disconnect();
  ASSERT_TRUE(Settle(*socket));
  // Disconnect itself raises nothing.
  EXPECT_EQ(events->Count(E::DisconnectedFromServer), 1u);
}

TEST_F(GameSocketTest, DisconnectDuringResolutionLetsTheNextConnectReachTheNewHost) {
  Listener listener;
  // The held answer keeps the first attempt in its resolving stage, so the calls below find the
  // socket still Connecting.
  resolver->Set("old-host", {"127.0.0.1"}, /*hold=*/true);
  resolver->Set("new-host", {"127.0.0.1"});
  auto socket = MakeSocket();
  socket->Connect("old-host", RefusingPort());
  // A second Connect during an attempt is refused with an error line and does not replace the
  // first.
  socket->Connect("old-host", listener.port());
  EXPECT_TRUE(console.Has(engine::Channel::Error, "GameSocket.Connect Incorrect State: Connecting"));

  socket->Disconnect();
  EXPECT_EQ(socket->State(), GameSocketStates::Disconnected);
  EXPECT_GE(resolver->Cancels(), 1);
  auto accepted = std::async(std::launch::async, [&] { return listener.Accept(); });
  // This works only because Disconnect put the state back to Disconnected at once, without waiting
  // for the held resolution.
  socket->Connect("new-host", listener.port());
  ASSERT_TRUE(events->WaitFor(E::ConnectedToServer));
  tcp::socket peer = accepted.get();

  // The abandoned resolution finishing late changes nothing.
  resolver->ReleaseHeld();
  ASSERT_TRUE(Settle(*socket));
  EXPECT_EQ(socket->State(), GameSocketStates::Connected);
  // If the late answer were still acted on, it would try the refusing port and could add a
  // ConnectServerFailed to this list.
  EXPECT_EQ(events->Ids(), std::vector<E>{E::ConnectedToServer});
}

TEST_F(GameSocketTest, SendWithoutAConnectionIsDroppedAndLogged) {
  auto socket = MakeSocket();
  qv::ClientCustomMsg custom;
  // The first argument of a custom message is its command number, which the log line repeats as
  // "command 4".
  auto* id = custom.mutable_customargs()->add_args();
  id->set_type(qv::DWORD);
  id->set_intval(4);
  socket->Send(custom);
  EXPECT_TRUE(console.Has(engine::Channel::Plain, "GameSocket.OnDisconnected"));
  EXPECT_TRUE(console.Has(engine::Channel::Warning,
                          "Dropped a frame of opcode 6: not connected (QVEngineProtocol.ClientCustomMsg command 4)"))
      << console.Dump();
  EXPECT_EQ(socket->State(), GameSocketStates::Disconnected);
  EXPECT_TRUE(events->Ids().empty());
  // The dropped frame's buffer goes back to the pool and is not lost with the frame.
  EXPECT_EQ(socket->PooledSendBufs(), 1u);
}

TEST_F(GameSocketTest, LargeFramesThroughASmallSendBufferArriveWholeAndInOrder) {
  Listener listener;
  resolver->Set("server", {"127.0.0.1"});
  GameSocketSettings settings;
  // A frame with 1 << 20 bytes of text is over 64 times this size, so it cannot go out in one
  // write.
  settings.sendBufferSize = 16384;
  auto socket = MakeSocket(settings);
  auto accepted = std::async(std::launch::async, [&] { return listener.Accept(); });
  socket->Connect("server", listener.port());
  ASSERT_TRUE(events->WaitFor(E::ConnectedToServer));
  tcp::socket peer = accepted.get();
  peer.set_option(asio::socket_base::receive_buffer_size(16384));

  // Big frames between small ones, all queued before the peer reads anything: a short write
  // must finish its frame before the next frame's bytes go out.
  std::vector<uint8_t> expected;
  // Queues the message and appends its frame to the expected stream, so the order of the calls
  // defines the order of the bytes.
  auto send = [&](const google::protobuf::Message& m) {
    socket->Send(m);
    auto f = FrameOf(m);
    expected.insert(expected.end(), f.begin(), f.end());
  };
  // Gives texts of 100, 1048576 and 102 bytes filled with a, b and c. Send must not wait for the
  // peer: nothing is read until all frames are queued, so a blocking Send would hang here.
  for (int i = 0; i < 3; ++i) send(CustomWithText(i == 1 ? 1 << 20 : 100 + i, static_cast<char>('a' + i)));
  for (int i = 0; i < 30; ++i) send(qv::ClientReadyMsg());
  send(CustomWithText(1 << 20, 'z'));

  std::vector<uint8_t> received(expected.size());
  // Returns once exactly the expected number of bytes has arrived, however many pieces they come
  // in.
  asio::read(peer, asio::buffer(received));
  // The vectors are compared inside EXPECT_TRUE so that a mismatch does not print their contents,
  // over 2 MiB each.
  EXPECT_TRUE(received == expected);
  ASSERT_TRUE(Settle(*socket));
  // Far more frames were queued than one, yet the pool must stay within its limit once the work
  // has settled.
  EXPECT_LE(socket->PooledSendBufs(), static_cast<size_t>(GameSocket::SEND_BUF_POOL_SIZE));
  EXPECT_GE(socket->PooledSendBufs(), 1u);
  socket->Disconnect();
}

TEST(GameSocketSizes, SendBuffersGrowInStepsOf512FromAtLeast1024) {
  struct Case {
    int32_t frame, buffer;
  };
  // The size is rounded up to the next multiple of 512: 1025 needs 1536, while 1536 already fits
  // and stays. Anything up to 1024 gets 1024.
  for (auto c : {Case{10, 1024}, Case{1024, 1024}, Case{1025, 1536}, Case{1536, 1536}, Case{1537, 2048},
                 Case{1 << 20, 1 << 20}}) {
    EXPECT_EQ(GameSocket::SendBufSizeFor(c.frame), c.buffer) << c.frame;
  }
}

TEST(GameSocketErrors, PlatformErrorsMapToTheWindowsSocketsNumbering) {
  struct Case {
    std::error_code error;
    int32_t code;
  };
  // The platform's own error values differ between systems, so callers see one fixed numbering. An
  // orderly end has no number there and becomes -1.
  for (const auto& c : {Case{asio::error::connection_aborted, 10053}, Case{asio::error::operation_aborted, 995},
                        Case{asio::error::connection_reset, 10054}, Case{asio::error::timed_out, 10060},
                        Case{asio::error::connection_refused, 10061}, Case{asio::error::host_not_found, 11001},
                        Case{asio::error::eof, -1}}) {
    EXPECT_EQ(ToSocketErrorCode(c.error), c.code) << c.error.message();
  }
}

// With the default sink the socket's events cross to the main thread through the game-event
// bus and reach its handlers there, in the order raised.
class GameSocketBusTest : public engine::testing::WorldFixture {};

TEST_F(GameSocketBusTest, EventsReachMainThreadHandlersInOrder) {
  GameEventManager::Instance();
  std::vector<E> seen;
  bool offMain = false;
  GameEventCallback record = [&](E id, const engine::ValueList&) {
    // Collected with |=, so a single call on another thread stays visible even if later ones come
    // on the main thread.
    offMain |= !engine::World::IsMainThread();
    seen.push_back(id);
  };
  for (E id : {E::ConnectedToServer, E::DisconnectedFromServer, E::NetworkReconnect})
    GameEventManager::RegisterEvent(id, record);

  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->Set("server", {"127.0.0.1"});
  Listener listener;
  // A null sink selects the default one, which raises the socket's events on the game-event bus.
  GameSocket socket(nullptr, resolver);
  auto accepted = std::async(std::launch::async, [&] { return listener.Accept(); });
  socket.Connect("server", listener.port());
  // There is no event log to wait on here, so the finished accept is the sign that the peer can be
  // closed.
  tcp::socket peer = accepted.get();
  peer.close();
  // The test thread must keep stepping the world, because the handlers are to run on this thread
  // and not on the socket's.
  ASSERT_TRUE(engine::testing::StepUntil(world(), [&] { return seen.size() == 3; }, 10000, 1.0f / 30, 1ms));
  EXPECT_EQ(seen, (std::vector<E>{E::ConnectedToServer, E::DisconnectedFromServer, E::NetworkReconnect}));
  EXPECT_FALSE(offMain);
}

}  // namespace
