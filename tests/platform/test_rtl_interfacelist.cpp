// The interface list: counted references, released in list order.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Classes.h"

namespace {

struct IProbe : public virtual rtl::IInterface {
    static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{5C2D7E10-8B41-4F6A-9C3E-2A1B0D4E6F70}");
    virtual int Id() const = 0;
};

// These lists live at file level because a probe writes to them from its destructor, when the
// probe itself can no longer be asked.
std::vector<int> g_released;
// Not owned. It must be null before the watched list is destroyed, since each dying probe calls
// Count() through it.
rtl::TInterfaceList* g_watched = nullptr;
std::vector<int> g_countsSeen;

class TProbe : public rtl::TInterfacedObject, public IProbe {
public:
    explicit TProbe(int id) : id_(id) {}
    // Reading the count here, in the middle of the release, shows whether the entry had left the
    // list before its object died.
    ~TProbe() override {
        g_released.push_back(id_);
        if (g_watched) g_countsSeen.push_back(g_watched->Count());
    }
    int Id() const override { return id_; }

protected:
    // IProbe is tried first and any other id goes to the base class; the Supports call on a list
    // entry needs this to get back to Id().
    bool GetInterface(const rtl::TGUID& iid, void** obj) override {
        return rtl::QueryAs<IProbe>(this, iid, obj) || TInterfacedObject::GetInterface(iid, obj);
    }

private:
    int id_;
};

class InterfaceListTest : public testing::Test {
protected:
    void SetUp() override {
        g_released.clear();
        g_countsSeen.clear();
        g_watched = nullptr;
    }
    void TearDown() override { g_watched = nullptr; }
};

TEST_F(InterfaceListTest, HoldsOneReferenceEach) {
    rtl::IPtr<IProbe> probe(new TProbe(1));
    {
        rtl::TInterfaceList list;
        EXPECT_EQ(list.Add(probe), 0);
        // One reference is held by probe and one by the list.
        EXPECT_EQ(static_cast<TProbe*>(probe.get())->RefCount(), 2);
        rtl::IPtr<IProbe> back;
        ASSERT_TRUE(rtl::Supports(list.Items(0), back));
        EXPECT_EQ(back->Id(), 1);
    }
    EXPECT_EQ(static_cast<TProbe*>(probe.get())->RefCount(), 1);
    EXPECT_TRUE(g_released.empty());
}

TEST_F(InterfaceListTest, ClearAndDestructionReleaseInListOrder) {
    {
        rtl::TInterfaceList list;
        g_watched = &list;
        // Each temporary pointer dies with its statement, so the list holds the last reference and
        // Clear destroys the probes on the spot.
        for (int id : {1, 2, 3}) list.Add(rtl::IPtr<IProbe>(new TProbe(id)));
        // Added last but placed first: the expected 0, 1, 2, 3 is therefore the list order, not
        // the order of adding.
        list.Insert(0, rtl::IPtr<IProbe>(new TProbe(0)));
        list.Clear();
        EXPECT_EQ(g_released, (std::vector<int>{0, 1, 2, 3}));
        // Each object goes after the list is already empty.
        EXPECT_EQ(g_countsSeen, (std::vector<int>{0, 0, 0, 0}));
        EXPECT_EQ(list.Count(), 0);
        g_released.clear();
        for (int id : {7, 8, 9}) list.Add(rtl::IPtr<IProbe>(new TProbe(id)));
        // Unhooked before the closing brace, or the probes would call Count() on a list that is
        // being destroyed.
        g_watched = nullptr;
    }
    EXPECT_EQ(g_released, (std::vector<int>{7, 8, 9}));
}

TEST_F(InterfaceListTest, DeleteRemoveAndIndexOf) {
    rtl::TInterfaceList list;
    g_watched = &list;
    rtl::IPtr<IProbe> a(new TProbe(1)), b(new TProbe(2));
    list.Add(a);
    list.Add(b);
    list.Add(rtl::IPtr<IProbe>(new TProbe(3)));
    // The same object reached through another interface is the same entry.
    rtl::IPtr<rtl::IInterface> bAsBase = b;
    EXPECT_EQ(list.IndexOf(bAsBase), 1);
    // Probe 4 lives only for this statement, which is why its id is the first one released.
    EXPECT_EQ(list.IndexOf(rtl::IPtr<IProbe>(new TProbe(4))), -1);
    EXPECT_EQ(g_released, (std::vector<int>{4}));
    list.Delete(2);
    EXPECT_EQ(g_released, (std::vector<int>{4, 3}));
    EXPECT_EQ(g_countsSeen.back(), 2);  // the entry had left the list already
    // Remove answers the index the entry had. The local pointer a keeps probe 1 alive, and b moves
    // from index 1 to 0.
    EXPECT_EQ(list.Remove(a), 0);
    EXPECT_EQ(list.Remove(a), -1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.IndexOf(b), 0);
    g_watched = nullptr;
}

TEST_F(InterfaceListTest, IndexErrors) {
    rtl::TInterfaceList list;
    list.Add(rtl::IPtr<IProbe>(new TProbe(1)));
    // Turns the exception into its text; an operation that does not raise gives "no error" and so
    // fails the comparison.
    auto message = [](auto op) {
        try {
            op();
        } catch (const rtl::EListError& e) {
            return e.Message();
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { list.Items(1); }), "List index out of bounds (1)");
    EXPECT_EQ(message([&] { list.Items(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(message([&] { list.Delete(1); }), "List index out of bounds (1)");
    // With one entry, Insert takes the indexes 0 and 1; 2 would leave a gap.
    EXPECT_EQ(message([&] { list.Insert(2, nullptr); }), "List index out of bounds (2)");
    list.Insert(1, nullptr);  // at the end is allowed
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1), nullptr);
}

}  // namespace
