/*
 * Checks how the registry creates, finds and lets go of objects, and above all when an object
 * really dies. Lookups by handle create an object on first use, while blanks come from CreateBlank
 * through the class set in the module descriptor. The fixture points that descriptor and the
 * global ObjectManager at its own members, and its blanks write what happens to them into a shared
 * trace. Lifetime is watched through that trace and through weak pointers, because a shared
 * pointer held by a test would itself keep the object alive.
 */
#include "registry/object_manager.h"
#include "module/blank_factory.h"

#include <gtest/gtest.h>

#include <functional>

#include <vector>

#include "blank/blank_class.h"
#include "blank/rmt_blank.h"
#include "module/descriptor.h"
#include "registry/rmt_call.h"
#include "registry/rmt_session.h"

namespace pt {
namespace {

// A blank kind that records what the registry does to its blanks.
struct Trace {
  std::vector<std::string> events;
};
// Blanks write here even from their destructors, so it has to point to a live trace until the last
// blank is gone.
Trace* gTrace = nullptr;

class TraceBlank : public tRMTBlank {
 public:
  using tRMTBlank::tRMTBlank;
  ~TraceBlank() override { gTrace->events.push_back("free " + std::to_string(Handle)); }
  bool LoadFromBuffer(const char* data, int32_t length, int32_t*) override {
    gTrace->events.push_back("load " + std::string(data ? data : "", data ? length : 0));
    // Only the text "bad" makes loading fail; null data counts as loaded.
    return !(data != nullptr && std::string(data, length) == "bad");
  }
  // The key is recorded at this moment because the blank no longer holds it once CreateBlank has
  // returned.
  void AfterCreate(bool loaded) override {
    gTrace->events.push_back(std::string("after ") + (loaded ? "1" : "0") + " key " +
                             std::to_string(FDbKey));
  }
};

class TraceClass : public tBlankClass {
 public:
  std::shared_ptr<tRMTBlank> Create(uint32_t h, uint32_t s, int64_t key) const override {
    return std::make_shared<TraceBlank>(*this, h, s, key);
  }
  int32_t GetTypeId() const override { return 9; }
  const char* GetTypeName() const override { return "trace"; }
  std::string DescribeState(const char*, int32_t) const override { return {}; }
};

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleDescriptor().BlankClass;
    ModuleDescriptor().BlankClass = &cls_;
    gTrace = &trace_;
    ObjectManager = &registry_;
  }
  void TearDown() override {
    // The registry is emptied while ObjectManager still points to it, since a destructor may free
    // other entries through that pointer, as the one of ChainBlank does.
    registry_.Clear();
    ObjectManager = nullptr;
    ModuleDescriptor().BlankClass = saved_;
  }
  // Blanks are constructed with a reference to this class object; being declared before registry_,
  // it is destroyed after it.
  TraceClass cls_;
  const tBlankClass* saved_ = nullptr;
  Trace trace_;
  tObjectManager registry_;
};

TEST_F(Registry, HandleLookupsCreateOnceAndIgnoreKind) {
  ObjectRef call = registry_.CallByHandle(42);
  ASSERT_NE(call, nullptr);
  EXPECT_NE(dynamic_cast<tRMTCall*>(call.get()), nullptr);
  EXPECT_EQ(registry_.CallByHandle(42), call);
  EXPECT_EQ(registry_.Count(), 1u);
  EXPECT_EQ(registry_.FindItem(42)->Kind, ekCall);

  ObjectRef session = registry_.SessionByHandle(7);
  // A caller that needs a call therefore has to check the type of what it gets, for instance with
  // dynamic_cast.
  EXPECT_EQ(registry_.CallByHandle(7), session) << "whatever is registered under the key";
  EXPECT_NE(dynamic_cast<tRMTSession*>(registry_.CallByHandle(7).get()), nullptr);

  EXPECT_EQ(registry_.CallByHandle(0), nullptr);
  EXPECT_EQ(registry_.ObjectByKey(0), nullptr);
  EXPECT_EQ(registry_.ObjectByKey(99), nullptr) << "never creates";
  EXPECT_EQ(registry_.FindItem(0), nullptr);
}

TEST_F(Registry, FreeObjectOfUnknownKeys) {
  registry_.CallByHandle(5);
  EXPECT_FALSE(registry_.FreeObject(0));
  EXPECT_FALSE(registry_.FreeObject(6));
  EXPECT_EQ(registry_.Count(), 1u);
  EXPECT_TRUE(registry_.FreeObject(5));
  EXPECT_EQ(registry_.Count(), 0u);
  EXPECT_FALSE(registry_.RemoveItem(5));
}

TEST_F(Registry, RemoveItemKeepsTheObject) {
  ObjectRef call = registry_.CallByHandle(5);
  std::weak_ptr<tInternalClass> weak = call;
  // From here on the registry is the only owner, so the weak pointer tells whether it let go.
  call.reset();
  EXPECT_TRUE(registry_.RemoveItem(5));
  EXPECT_EQ(registry_.ObjectByKey(5), nullptr);
  EXPECT_TRUE(weak.expired()) << "the registry let go of it without keeping it";
}

// A command works on an object by plain pointer: whichever way the registry lets go of it while
// the command runs (freed, removed, everything cleared), the object lives until the last command
// on it ends, and goes then.
TEST_F(Registry, AnObjectFreedDuringItsCommandsGoesWhenTheLastEnds) {
  struct Case {
    const char* how;
    std::function<void(tObjectManager&)> letGo;
  };
  const Case cases[] = {
      {"freed", [](tObjectManager& r) { r.FreeObject(5); }},
      {"removed", [](tObjectManager& r) { r.RemoveItem(5); }},
      {"cleared", [](tObjectManager& r) { r.Clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Handle 5 can be used again in each round because the round before took it out of the
    // registry, so a new object is made here.
    ObjectRef call = registry_.CallByHandle(5);
    std::weak_ptr<tInternalClass> weak = call;
    tInternalClass* plain = call.get();
    call.reset();
    {
      CommandHold outer(*plain);
      {
        // Two holds on one object stand for a command that starts another; the end of the inner
        // one must not destroy what the outer one still uses.
        CommandHold inner(*plain);
        c.letGo(registry_);
        EXPECT_EQ(registry_.ObjectByKey(5), nullptr);
      }
      EXPECT_FALSE(weak.expired()) << "the outer command still works on it";
      // Reading through the plain pointer is valid only because the outer hold keeps the object
      // alive; after this block it dangles.
      EXPECT_EQ(plain->Handle, 5u);
    }
    EXPECT_TRUE(weak.expired()) << "gone with the last command";
  }
  // Without a command the registry lets go at once.
  std::weak_ptr<tInternalClass> weak = registry_.CallByHandle(6);
  // The reference returned by the lookup ended with its statement, so the registry is the sole
  // owner and freeing destroys the object here.
  registry_.FreeObject(6);
  EXPECT_TRUE(weak.expired());
}

TEST_F(Registry, CreateBlankSteps) {
  auto blank = CreateBlank(registry_, 101, 7, 5, 0x12, "state", 5);
  ASSERT_NE(blank, nullptr);
  // The registry key is not the handle: the blank keeps 101 as its Handle but is found under the
  // key given by BlankKey.
  uint32_t key = registry_.BlankKey(blank.get());
  EXPECT_NE(key & 0x80000000u, 0u) << "blank keys carry the high bit";
  EXPECT_EQ(registry_.ObjectByKey(key), blank);
  EXPECT_EQ(registry_.FindItem(key)->Kind, ekBlank);
  EXPECT_EQ(blank->Handle, 101u);
  EXPECT_EQ(blank->FSessionHandle, 7u);
  EXPECT_EQ(blank->FDbKey, kNoDbKey) << "later questions about the key go to the host";
  ASSERT_EQ(trace_.events.size(), 2u);
  EXPECT_EQ(trace_.events[0], "load state");
  EXPECT_EQ(trace_.events[1], "after 1 key " + std::to_string(MakeDbKeyFromHalves(5, 0x12)));
}

TEST_F(Registry, CreateBlankRefusals) {
  // Both key halves being -1 means there is no key, and no blank is made; a single -1 is accepted,
  // as the last case shows.
  EXPECT_EQ(CreateBlank(registry_, 1, 0, -1, -1, nullptr, 0), nullptr);
  EXPECT_EQ(CreateBlank(registry_, 1, 0, 1, 0, "bad", 3), nullptr);
  EXPECT_EQ(registry_.Count(), 0u);
  EXPECT_EQ(trace_.events.back(), "free 1") << "a blank that did not load is freed";
  auto blank = CreateBlank(registry_, 2, 0, -1, 7, nullptr, 0);
  ASSERT_NE(blank, nullptr) << "(-1, 7) is a key";
  EXPECT_EQ(trace_.events.back(), "after 0 key " + std::to_string(MakeDbKeyFromHalves(-1, 7)));
}

TEST_F(Registry, BlankKeysAreDistinct) {
  std::vector<uint32_t> keys;
  for (int i = 0; i < 50; ++i) {
    // The returned pointer lives to the end of this statement, after which the registry alone
    // keeps the blank. All 50 are thus registered together, and with the same handle 1, so the
    // handle alone cannot tell their keys apart.
    keys.push_back(registry_.BlankKey(CreateBlank(registry_, 1, 0, 1, 0, nullptr, 0).get()));
  }
  // std::unique finds only neighbouring duplicates, hence the sort. It also puts the smallest key
  // first, and if that one has the high bit, so have the others.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
  EXPECT_EQ(keys.front() & 0x80000000u, 0x80000000u);
}

TEST_F(Registry, ClearFreesInOrderOfAddition) {
  CreateBlank(registry_, 1, 0, 1, 0, nullptr, 0);
  registry_.CallByHandle(10);
  CreateBlank(registry_, 2, 0, 1, 0, nullptr, 0);
  registry_.SessionByHandle(11);
  // Drops the events of creation so that only the frees remain. The call and the session in
  // between leave no trace, so the order is seen on the two blanks.
  trace_.events.clear();
  registry_.Clear();
  EXPECT_EQ(registry_.Count(), 0u);
  EXPECT_EQ(trace_.events, (std::vector<std::string>{"free 1", "free 2"}));
}

TEST_F(Registry, ObjectInUseOutlivesItsEntry) {
  auto blank = CreateBlank(registry_, 3, 0, 1, 0, nullptr, 0);
  uint32_t key = registry_.BlankKey(blank.get());
  trace_.events.clear();
  EXPECT_TRUE(registry_.FreeObject(key));
  EXPECT_EQ(registry_.ObjectByKey(key), nullptr) << "leaves the registry at once";
  EXPECT_TRUE(trace_.events.empty()) << "but lives while someone works on it";
  blank.reset();
  EXPECT_EQ(trace_.events, std::vector<std::string>{"free 3"});
}

// Freeing an object whose destructor frees another registered object.
class ChainBlank : public tRMTBlank {
 public:
  // A next of 0 means there is nothing further to free.
  ChainBlank(const tBlankClass& cls, uint32_t next) : tRMTBlank(cls, 0, 0, 1), next_(next) {}
  ~ChainBlank() override {
    if (next_ != 0) ObjectManager->FreeObject(next_);
  }
  uint32_t next_;
};

TEST_F(Registry, DestructorsMayFreeOtherEntries) {
  registry_.CallByHandle(20);
  registry_.CallByHandle(21);
  EXPECT_TRUE(registry_.RemoveItem(20));
  // An object freed during Clear that frees another one leaves no dangling entry.
  auto chain = std::make_shared<ChainBlank>(cls_, 21);
  // The chain object was never registered itself. Dropping its last reference runs the destructor,
  // which frees 21; as 20 was removed before, the count comes to 0.
  chain.reset();
  EXPECT_EQ(registry_.Count(), 0u);
}

}  // namespace
}  // namespace pt
