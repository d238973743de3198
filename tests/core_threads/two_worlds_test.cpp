#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/console.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {

struct Seen {
  bool ownWorld = false;
  bool mainThread = false;
  bool ownConsole = false;
  bool foreignRefEmpty = false;
  bool ownRefResolves = false;
  bool workerFindsOwn = false;
  bool workerIsNotMain = false;
  uint32_t frames = 0;
  std::vector<std::string> lines;
};

// Two worlds live at once, each on its own thread: each thread sees its own world, console and
// object table, and a worker that serves one world finds that one.
TEST(TwoWorlds, EachThreadRunsItsOwn) {
  Seen seen[2];
  engine::Ref<engine::SceneObject> made[2];
  std::barrier both(2);
  auto run = [&](int i) {
    engine::World::Options o;
    o.echoConsole = false;
    engine::World world(o);
    Seen& s = seen[i];
    s.ownWorld = &engine::World::Current() == &world;
    s.mainThread = engine::World::IsMainThread();
    s.ownConsole = &engine::Console::Current() == &world.console();
    auto sink = world.console().AddSink([&](const engine::ConsoleEntry& e) { s.lines.push_back(e.text); });
    engine::SceneObject* object = &engine::SceneObject::Create("object " + std::to_string(i));
    made[i] = object;
    engine::Console::Current().Write(engine::Channel::Plain, "world " + std::to_string(i));
    both.arrive_and_wait();  // both worlds live from here
    s.ownRefResolves = made[i].get() == object;
    // The other world's handle names a slot of another table, with another generation.
    s.foreignRefEmpty = made[1 - i].get() == nullptr;
    std::thread worker([&] {
      engine::World::ThreadScope serve(&world);
      s.workerFindsOwn = engine::World::TryCurrent() == &world;
      s.workerIsNotMain = !engine::World::IsMainThread();
      world.Post([&] { ++s.frames; });
    });
    worker.join();
    for (int f = 0; f < 3; ++f) world.Step(0.02f);
    both.arrive_and_wait();  // both still live until each has stepped
    world.console().RemoveSink(sink);
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(seen[i].ownWorld);
    EXPECT_TRUE(seen[i].mainThread);
    EXPECT_TRUE(seen[i].ownConsole);
    EXPECT_TRUE(seen[i].ownRefResolves);
    EXPECT_TRUE(seen[i].foreignRefEmpty);
    EXPECT_TRUE(seen[i].workerFindsOwn);
    EXPECT_TRUE(seen[i].workerIsNotMain);
    EXPECT_EQ(seen[i].frames, 1u);
    ASSERT_EQ(seen[i].lines.size(), 1u);
    EXPECT_EQ(seen[i].lines[0], "world " + std::to_string(i));
  }
  EXPECT_EQ(engine::World::TryCurrent(), nullptr);
}

TEST(TwoWorlds, SecondWorldOnOneThreadIsRefused) {
  engine::World::Options o;
  o.echoConsole = false;
  engine::World world(o);
  EXPECT_THROW(engine::World{o}, std::logic_error);
  EXPECT_EQ(&engine::World::Current(), &world);
}

TEST(TwoWorlds, WorkerOfAGoneWorldFindsNone) {
  std::promise<void> gone;
  engine::World* found = nullptr;
  bool foundWhileLive = false;
  std::thread worker;
  {
    engine::World::Options o;
    o.echoConsole = false;
    engine::World world(o);
    std::promise<void> checked;
    worker = std::thread([&, served = &world, wait = gone.get_future()] {
      engine::World::ThreadScope serve(served);
      foundWhileLive = engine::World::TryCurrent() == served;
      checked.set_value();
      wait.wait();
      found = engine::World::TryCurrent();
    });
    checked.get_future().wait();
  }
  gone.set_value();
  worker.join();
  EXPECT_TRUE(foundWhileLive);
  EXPECT_EQ(found, nullptr);
}

// A client's thread outlives its world while it tears its managers down; another client's world
// still lives. The thread then finds no world (not the other one as the only live world), its
// handles resolve to nothing, and its last lines stay out of the other world's console.
TEST(TwoWorlds, AThreadWhoseWorldEndedDoesNotReachTheOther) {
  std::barrier both(2);
  std::vector<std::string> otherLines;
  engine::World* otherWorld = nullptr;
  bool foundAny = true, slotsEmpty = false, otherConsole = true;
  std::thread other([&] {
    engine::World::Options o;
    o.echoConsole = false;
    engine::World world(o);
    otherWorld = &world;
    engine::SceneObject::Create("kept");
    auto sink = world.console().AddSink([&](const engine::ConsoleEntry& e) { otherLines.push_back(e.text); });
    both.arrive_and_wait();  // the other world lives ...
    both.arrive_and_wait();  // ... until the first thread has looked
    world.console().RemoveSink(sink);
  });
  engine::Ref<engine::SceneObject> kept;
  {
    engine::World::Options o;
    o.echoConsole = false;
    engine::World world(o);
    kept = &engine::SceneObject::Create("mine");  // slot 1, as the other world's first object
    both.arrive_and_wait();
  }
  // Only the other world lives now.
  foundAny = engine::World::TryCurrent() != nullptr;
  slotsEmpty = kept.get() == nullptr;
  // Without a world, lines go to the console the program installed.
  engine::Console quiet;
  quiet.SetEchoToStderr(false);
  engine::Console::SetCurrent(&quiet);
  otherConsole = &engine::Console::Current() != &quiet;
  engine::Console::Current().Write(engine::Channel::Plain, "after my world");
  engine::Console::SetCurrent(nullptr);
  both.arrive_and_wait();
  other.join();
  EXPECT_FALSE(foundAny);
  EXPECT_TRUE(slotsEmpty);
  EXPECT_FALSE(otherConsole);
  EXPECT_TRUE(otherLines.empty());
  // A thread that never ran a world still reaches the only live one.
  engine::World::Options o;
  o.echoConsole = false;
  std::thread([&] {
    engine::World world(o);
    std::thread([&] { EXPECT_EQ(engine::World::TryCurrent(), &world); }).join();
  }).join();
}

}  // namespace
