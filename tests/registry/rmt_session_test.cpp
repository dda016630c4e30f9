/*
 * Checks what a session sends to the host and how it turns returned call handles into registry
 * objects. The fake host stores each request, with values starting at offset 9 of the record.
 * Besides its explicit requests a session sends a release when it is destroyed, so several tests
 * look at when that happens: on freeing, with no handle, with no host, with a failing host, and
 * while another request is still running.
 */
#include "registry/rmt_session.h"

#include <gtest/gtest.h>

#include "fixtures/fake_host.h"
#include "registry/rmt_call.h"
#include "wire/record.h"

namespace pt {
namespace {

using fake::FakeHost;
using fake::SeenRequest;

constexpr uint32_t kSession = 300;

// The returned pointer keeps the session alive while a test holds it; a test that wants the
// registry as sole owner drops it at once.
std::shared_ptr<tRMTSession> SessionIn(FakeHost& host, uint32_t handle = kSession) {
  return std::dynamic_pointer_cast<tRMTSession>(host.registry.SessionByHandle(handle));
}

TEST(RMTSession, QueriedCallsBecomeRegistryCallObjects) {
  struct Case {
    int32_t code;
    std::shared_ptr<tRMTCall> (tRMTSession::*ask)();
  } cases[] = {{PT_REQ_SESSION_GET_CALL, &tRMTSession::QueryCall},
               {PT_REQ_SESSION_GET_CURRENT_CALL, &tRMTSession::QueryCurrentCall}};
  for (const Case& c : cases) {
    FakeHost host;
    std::shared_ptr<tRMTSession> session = SessionIn(host);
    EXPECT_EQ((*session.*c.ask)(), nullptr) << c.code << " unanswered";
    const SeenRequest& seen = host.requests.at(0);
    EXPECT_EQ(seen.code, c.code);
    EXPECT_EQ(seen.handle, kSession);
    EXPECT_EQ(seen.record.size(), 13u);
    EXPECT_EQ(seen.depth, 1);

    // An answered request with handle 0 still means that there is no call, and gives null just
    // like no answer.
    host.AnswerI32(c.code, 9, 0);
    EXPECT_EQ((*session.*c.ask)(), nullptr) << c.code << " handle 0";
    host.AnswerI32(c.code, 9, 42);
    std::shared_ptr<tRMTCall> call = (*session.*c.ask)();
    ASSERT_NE(call, nullptr) << c.code;
    EXPECT_EQ(call->Handle, 42u);
    EXPECT_EQ(host.registry.ObjectByKey(42), call);
    // The registry returns whatever is stored under a handle, here the session itself. That is not
    // a call, so the query has to give null and not a wrongly typed pointer.
    host.AnswerI32(c.code, 9, static_cast<int32_t>(kSession));
    EXPECT_EQ((*session.*c.ask)(), nullptr) << c.code << " a handle registered as a session";
  }
}

TEST(RMTSession, SelectAndAttachCarryTheCallsHandle) {
  FakeHost host;
  std::shared_ptr<tRMTSession> session = SessionIn(host);
  // Four different bytes in the handle make a shifted or reordered value visible.
  auto call = std::dynamic_pointer_cast<tRMTCall>(host.registry.CallByHandle(0x01020304));
  session->SelectCall(call.get());
  session->AttachCallAs(call.get(), 'B');
  session->SelectCall(nullptr);
  ASSERT_EQ(host.requests.size(), 3u);

  const SeenRequest& select = host.requests[0];
  EXPECT_EQ(select.code, PT_REQ_SESSION_SELECT_CALL);
  EXPECT_EQ(select.handle, kSession);
  ASSERT_EQ(select.record.size(), 13u);
  EXPECT_EQ(LoadI32(&select.record[9]), 0x01020304);

  const SeenRequest& attach = host.requests[1];
  EXPECT_EQ(attach.code, PT_REQ_SESSION_ATTACH_CALL);
  // 9 + 1 + 4 = 14: the letter takes the byte at 9 and moves the handle to 10.
  ASSERT_EQ(attach.record.size(), 14u);
  EXPECT_EQ(attach.record[9], 'B');
  EXPECT_EQ(LoadI32(&attach.record[10]), 0x01020304);

  EXPECT_EQ(LoadI32(&host.requests[2].record[9]), 0) << "no call";
}

TEST(RMTSession, RecordlessRequests) {
  struct Case {
    int32_t code;
    bool (tRMTSession::*op)();
  } cases[] = {{PT_REQ_SESSION_LOCK, &tRMTSession::Lock},
               {PT_REQ_SESSION_UNLOCK, &tRMTSession::Unlock},
               {PT_REQ_SESSION_TO_OPEN_QUEUE, &tRMTSession::ToOpenQueue},
               {PT_REQ_SESSION_CONN_DONE, &tRMTSession::ConnectionDone}};
  for (const Case& c : cases) {
    FakeHost host;
    std::shared_ptr<tRMTSession> session = SessionIn(host);
    EXPECT_FALSE((*session.*c.op)()) << c.code;
    host.AnswerTrue(c.code);
    EXPECT_TRUE((*session.*c.op)()) << c.code;
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_EQ(host.requests[0].code, c.code);
    EXPECT_EQ(host.requests[0].handle, kSession);
    EXPECT_FALSE(host.requests[0].hadRecord);
  }
}

TEST(RMTSession, FreeingTellsTheHost) {
  FakeHost host;
  // The returned pointer is dropped at once, so FreeObject below releases the last reference and
  // the destructor runs inside it.
  SessionIn(host);
  EXPECT_TRUE(host.registry.FreeObject(kSession));
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].code, PT_REQ_SESSION_RELEASE);
  EXPECT_EQ(host.requests[0].handle, kSession);
  EXPECT_FALSE(host.requests[0].hadRecord);
}

TEST(RMTSession, SessionWithoutHandleSendsNothing) {
  // The session is built outside the registry and destroyed at its closing brace; with handle 0
  // there is nothing for the host to release.
  FakeHost host;
  { tRMTSession session(0); }
  EXPECT_TRUE(host.requests.empty());
}

TEST(RMTSession, FreeingWithoutAHostIsQuiet) {
  FakeHost host(/*withCallback=*/false);
  SessionIn(host);
  EXPECT_TRUE(host.registry.FreeObject(kSession));
  EXPECT_TRUE(host.requests.empty());
}

TEST(RMTSession, FailingReleaseStillFreesTheSession) {
  FakeHost host;
  // The release is sent while the session is being destroyed. An exception leaving a destructor
  // would normally end the program, so the host's failure has to be caught on the way, and
  // FreeObject still reports success.
  host.On(PT_REQ_SESSION_RELEASE,
          [](uint32_t, uint8_t*) -> int32_t { throw std::runtime_error("host failed"); });
  std::weak_ptr<tInternalClass> watch = SessionIn(host);
  EXPECT_TRUE(host.registry.FreeObject(kSession));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(host.With(PT_REQ_SESSION_RELEASE).size(), 1u);
}

TEST(RMTSession, HostFreeingTheSessionInsideARequest) {
  FakeHost host;
  // Only the registry owns the session from here on, so freeing it in the handler takes away its
  // last owner while Lock is still running.
  tRMTSession* session = SessionIn(host).get();
  host.On(PT_REQ_SESSION_LOCK, [&host](uint32_t handle, uint8_t*) {
    host.registry.FreeObject(handle);
    EXPECT_TRUE(host.With(PT_REQ_SESSION_RELEASE).empty()) << "not yet destroyed";
    return 1;
  });
  // Lock still returns the host's answer. The session is destroyed only as the request ends, so
  // its release follows the lock and is sent once.
  EXPECT_TRUE(session->Lock());
  EXPECT_EQ(host.With(PT_REQ_SESSION_RELEASE).size(), 1u) << "released when the request ended";
}

}  // namespace
}  // namespace pt
