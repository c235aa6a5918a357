/*
 * Tests the life of reference-counted objects through the autorelease pool, RefPtr and WeakRef,
 * judged by when destructors run. A Tracked object appends its name to one static list as it dies,
 * and the tests compare that list, order included, with what should be gone. An object from
 * createAutoreleased starts with one reference, which the pool gives up at drain(), so the usual
 * course is to create, add holders, drain and look. The pool and the list outlive a single test,
 * so the fixture empties both before each one.
 */
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::AutoreleasePool;
using engine::createAutoreleased;
using engine::Ref;
using engine::RefPtr;

// Records its destruction in a shared list, by name.
class Tracked : public Ref {
public:
    static std::vector<std::string>& destroyed() {
        static std::vector<std::string> names;
        return names;
    }
    bool init() { return true; }
    // The name is stored even when the call is told to fail, so the destructor can still record
    // which object went.
    bool init(std::string name, bool succeed) {
        name_ = std::move(name);
        return succeed;
    }
    const std::string& name() const { return name_; }
    ~Tracked() override { destroyed().push_back(name_); }

protected:
    std::string name_;
};

class Derived : public Tracked {};

// Autoreleases a new Tracked from its destructor, as a node releasing its children might.
class Spawner : public Tracked {
public:
    // This body runs before the Tracked destructor, so the new object enters the pool, in the
    // middle of a drain, before "spawner" enters the list.
    ~Spawner() override { createAutoreleased<Tracked>("spawned", true); }
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drain before clearing: the drain may destroy leftovers, and their names would otherwise
        // open this test's list.
        AutoreleasePool::i().drain();
        Tracked::destroyed().clear();
    }
    void TearDown() override { AutoreleasePool::i().drain(); }
    static std::vector<std::string>& destroyed() { return Tracked::destroyed(); }
};

TEST_F(RefTest, DrainReleasesAutoreleasedObjects) {
    Tracked* a = createAutoreleased<Tracked>("a", true);
    Tracked* b = createAutoreleased<Tracked>("b", true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->referenceCount(), 1);
    EXPECT_EQ(AutoreleasePool::i().size(), 2u);
    EXPECT_TRUE(destroyed().empty());
    AutoreleasePool::i().drain();
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(AutoreleasePool::i().size(), 0u);
}

TEST_F(RefTest, ARetainedObjectSurvivesTheDrain) {
    Tracked* kept = createAutoreleased<Tracked>("kept", true);
    // Takes the count from 1 to 2. The drain brings it back to 1, so kept may still be read
    // afterwards, and the release() below is the one that destroys it.
    kept->retain();
    AutoreleasePool::i().drain();
    EXPECT_TRUE(destroyed().empty());
    EXPECT_EQ(kept->referenceCount(), 1);
    EXPECT_EQ(kept->name(), "kept");
    kept->release();
    EXPECT_EQ(destroyed(), std::vector<std::string>{"kept"});
}

TEST_F(RefTest, CreateWithAFailingInitGivesNullAndDeletes) {
    EXPECT_EQ(createAutoreleased<Tracked>("failed", false), nullptr);
    EXPECT_EQ(destroyed(), std::vector<std::string>{"failed"});
    // A failed object leaves no pool entry, so no later drain can release it again.
    EXPECT_EQ(AutoreleasePool::i().size(), 0u);
}

TEST_F(RefTest, AnObjectAutoreleasedTwiceIsReleasedTwice) {
    Tracked* t = createAutoreleased<Tracked>("twice", true);
    // This reference pays for the second pool entry. The pool keeps an entry per autorelease, not
    // per object: one drain takes the count from 2 to 0, and the name is recorded once.
    t->retain();
    t->autorelease();
    EXPECT_EQ(AutoreleasePool::i().size(), 2u);
    AutoreleasePool::i().drain();
    EXPECT_EQ(destroyed(), std::vector<std::string>{"twice"});
}

TEST_F(RefTest, ObjectsAutoreleasedDuringADrainWaitForTheNext) {
    createAutoreleased<Spawner>("spawner", true);
    AutoreleasePool::i().drain();
    EXPECT_EQ(destroyed(), std::vector<std::string>{"spawner"});
    EXPECT_EQ(AutoreleasePool::i().size(), 1u);
    AutoreleasePool::i().drain();
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"spawner", "spawned"}));
}

TEST_F(RefTest, RefPtrHoldsOneReference) {
    Tracked* raw = createAutoreleased<Tracked>("held", true);
    {
        RefPtr<Tracked> p(raw);
        EXPECT_EQ(raw->referenceCount(), 2);
        RefPtr<Tracked> copy = p;
        EXPECT_EQ(raw->referenceCount(), 3);
        RefPtr<Tracked> moved = std::move(copy);
        // Still the pool, p and moved: a move hands its reference over without touching the count.
        EXPECT_EQ(raw->referenceCount(), 3);
        EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): a moved-from RefPtr is empty
        EXPECT_TRUE(moved == p);
        moved.reset();
        EXPECT_EQ(raw->referenceCount(), 2);
        // The pool gives up its reference, 2 to 1, leaving p as the only owner until the block
        // ends.
        AutoreleasePool::i().drain();
        EXPECT_TRUE(destroyed().empty());
        EXPECT_EQ(p->name(), "held");
        EXPECT_EQ((*p).name(), "held");
        EXPECT_EQ(p.get(), raw);
    }
    EXPECT_EQ(destroyed(), std::vector<std::string>{"held"});
}

TEST_F(RefTest, RefPtrAssignmentReleasesTheOldObject) {
    RefPtr<Tracked> p(createAutoreleased<Tracked>("first", true));
    RefPtr<Tracked> q(createAutoreleased<Tracked>("second", true));
    AutoreleasePool::i().drain();
    // After the drain each object has one reference, so this takes "first" to 0 and "second" to 2.
    p = q;
    EXPECT_EQ(destroyed(), std::vector<std::string>{"first"});
    p = p;  // self-assignment keeps the object
    EXPECT_EQ(q->referenceCount(), 2);
    RefPtr<Tracked> empty(nullptr);
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty != p);
    // Leaves "second" with the reference in p alone; assigning the empty pointer next drops that
    // one too.
    q = nullptr;
    p = empty;
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(RefTest, RefPtrConvertsFromADerivedPointer) {
    RefPtr<Derived> derived(createAutoreleased<Derived>("derived", true));
    RefPtr<Tracked> base = derived;
    EXPECT_EQ(base.get(), derived.get());
    EXPECT_EQ(derived->referenceCount(), 3);  // the pool, derived and base
}

// Looks through a weak reference to itself while it is being destroyed.
class SeesItselfGoing : public Tracked {
public:
    static bool& seenWhileGoing() {
        // Starts as true so that the test fails if the destructor, the only writer, never runs.
        static bool seen = true;
        return seen;
    }
    bool init() {
        // Being weak, this reference to itself adds nothing to the count and can't keep the object
        // alive.
        self_ = engine::WeakRef<SeesItselfGoing>(this);
        return true;
    }
    // Members are destroyed after this body, so self_ can still be asked here.
    ~SeesItselfGoing() override { seenWhileGoing() = self_.get() != nullptr; }

private:
    engine::WeakRef<SeesItselfGoing> self_;
};

TEST_F(RefTest, AWeakRefSeesItsObjectUntilTheLastReferenceGoes) {
    engine::WeakRef<Tracked> none;
    EXPECT_EQ(none.get(), nullptr);
    Tracked* a = createAutoreleased<Tracked>("a", true);
    engine::WeakRef<Tracked> weak(a);
    engine::WeakRef<Tracked> copy = weak;
    {
        RefPtr<Tracked> held(a);
        AutoreleasePool::i().drain();
        EXPECT_EQ(weak.get(), a) << "alive while held";
        EXPECT_EQ(copy.get(), a);
        EXPECT_EQ(a->referenceCount(), 1) << "a weak reference holds nothing";
    }
    EXPECT_EQ(destroyed(), std::vector<std::string>{"a"});
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(copy);

    ASSERT_NE(createAutoreleased<SeesItselfGoing>(), nullptr);
    AutoreleasePool::i().drain();
    EXPECT_FALSE(SeesItselfGoing::seenWhileGoing()) << "gone for weak references before its destructors run";
}

}  // namespace
