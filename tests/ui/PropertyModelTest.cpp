/*
 * Tests a property model in which trees hold named groups of properties: intersecting two trees
 * keeps the properties both share and marks those whose values disagree, and applying one tree to
 * another writes values back. Each test builds one-group trees with TreeWith, combines them with
 * Intersect or ApplyValuesFrom, and reads the results back through Value. The two FakeProperty
 * tags give two distinct property kinds that share names and values. Listener notifications are
 * checked through Recorder, and ownership is checked through a shared destroyed counter.
 */
#include "ui/CProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/CPropertyTree.h"
#include "ui/IPropertyChangeListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Minimal kinds: the model must work on any kind through its virtual slots.
template <int Tag>
class FakeProperty : public CProperty {
public:
    // When destroyed is given, each destructor run adds one to it, so a test can count what a
    // group or tree deleted.
    FakeProperty(std::wstring name, int value, bool readOnly = false, int* destroyed = nullptr)
        : CProperty(std::move(name), L"", readOnly), value(value), destroyed(destroyed)
    {
    }
    ~FakeProperty() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    void DrawValue(plat::DC&, const RECT&) const override {}
    bool AcceptsChar(UINT) const override { return false; }
    void OnChar(plat::Wnd&, plat::Font*, RECT, UINT) override {}
    void OnClick(plat::Wnd&, plat::Font*, RECT, POINT) override {}
    // Takes other to be the same FakeProperty kind and passes the old value's address to
    // listeners, which Recorder reads as an int.
    void CopyValueFrom(const CProperty& other) override
    {
        const int old = value;
        value = static_cast<const FakeProperty&>(other).value;
        NotifyListeners(&old);
    }
    bool EqualsValue(const CProperty& other) const override
    {
        return value == static_cast<const FakeProperty&>(other).value;
    }
    // The clone carries only the value: its name is empty, it is not read-only, and it has no
    // destroyed counter.
    std::unique_ptr<CProperty> Clone() const override { return std::make_unique<FakeProperty>(L"", value); }

    int value;
    int* destroyed;
};
using IntLike = FakeProperty<0>;
using OtherKind = FakeProperty<1>;

// Logs every notification in order, as the property paired with its old value.
struct Recorder : IPropertyChangeListener {
    void OnPropertyChanged(CProperty* property, const void* oldValue) override
    {
        calls.push_back({property, *static_cast<const int*>(oldValue)});
    }
    std::vector<std::pair<CProperty*, int>> calls;
};

// One group "Line" holding the given properties, inside a new tree.
std::unique_ptr<CPropertyTree> TreeWith(std::vector<CProperty*> properties, bool collapsed = false)
{
    auto tree = std::make_unique<CPropertyTree>();
    // The group is allocated with new and handed to the tree, which the ownership test expects to
    // delete it.
    auto* group = new CPropertyGroup(L"Line");
    for (CProperty* p : properties)
        group->AddProperty(p);
    // The collapse is set before the group joins the tree, so the intersection tests see it on the
    // source.
    if (collapsed)
        group->Collapse();
    tree->AddGroup(group);
    return tree;
}

IntLike* Value(const CPropertyTree& tree, const wchar_t* name)
{
    CPropertyGroup* group = tree.FindGroup(L"Line");
    return group == nullptr ? nullptr : dynamic_cast<IntLike*>(group->FindProperty(name));
}

// Width disagrees (1 against 5), so it is kept but marked invalid. Style agrees on 2 and stays
// valid. OnlyA is dropped because its kinds differ. The result follows a's order, even though b
// lists Style first.
TEST(PropertyIntersection, KeepsCommonPropertiesAndMarksDisagreement)
{
    auto a = TreeWith({new IntLike(L"Width", 1), new IntLike(L"Style", 2), new IntLike(L"OnlyA", 3)});
    auto b = TreeWith({new IntLike(L"Style", 2), new IntLike(L"Width", 5), new OtherKind(L"OnlyA", 3)});

    auto common = a->Intersect(*b);
    CPropertyGroup* line = common->FindGroup(L"Line");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetCount(), 2); // different kind of the same name is left out
    EXPECT_EQ(line->GetProperties()[0]->GetName(), L"Width");
    EXPECT_FALSE(Value(*common, L"Width")->IsValueValid());
    EXPECT_TRUE(Value(*common, L"Style")->IsValueValid());
    EXPECT_EQ(Value(*common, L"Style")->value, 2);
    // Sources untouched, result holds clones only.
    EXPECT_NE(Value(*common, L"Style"), Value(*a, L"Style"));
    EXPECT_TRUE(Value(*a, L"Width")->IsValueValid());
}

TEST(PropertyIntersection, InvalidSourceStaysInvalidAndEmptyGroupsDrop)
{
    auto a = TreeWith({new IntLike(L"Width", 1)});
    auto b = TreeWith({new IntLike(L"Width", 9)});
    auto c = TreeWith({new IntLike(L"Width", 1)});
    auto ab = a->Intersect(*b);
    // A third object agreeing with the first cannot revalidate the value.
    auto abc = c->Intersect(*ab);
    EXPECT_FALSE(Value(*abc, L"Width")->IsValueValid());

    auto other = TreeWith({new IntLike(L"Height", 1)});
    // When no property is shared, the group ends up empty and is left out, so the tree has no
    // first group.
    EXPECT_EQ(a->Intersect(*other)->GetFirstGroup(), nullptr);
}

TEST(PropertyIntersection, FirstNamesakeOfOtherKindExcludesLaterMatch)
{
    auto a = TreeWith({new IntLike(L"Width", 1)});
    auto b = TreeWith({new OtherKind(L"Width", 1), new IntLike(L"Width", 1)});
    // The name lookup in b hits the OtherKind "Width" first, so the later IntLike namesake never
    // matches and the group ends up empty.
    EXPECT_EQ(a->Intersect(*b)->GetFirstGroup(), nullptr);
}

TEST(PropertyIntersection, CollapsedOnlyWhenBothSourcesAre)
{
    struct Case {
        bool first, second, expected;
    };
    // All four combinations are checked, and only true with true gives a collapsed group.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                          Case{false, false, false}}) {
        auto a = TreeWith({new IntLike(L"Width", 1)}, c.first);
        auto b = TreeWith({new IntLike(L"Width", 1)}, c.second);
        EXPECT_EQ(a->Intersect(*b)->GetFirstGroup()->IsCollapsed(), c.expected) << c.first << c.second;
    }
}

TEST(PropertyIntersection, SelfIntersectionIsDeepCopyInTargetOrder)
{
    auto a = TreeWith({new IntLike(L"A", 1), new IntLike(L"B", 2)});
    // The empty group has nothing to intersect, so the copy keeps only "Line".
    a->AddGroup(new CPropertyGroup(L"Empty"));
    auto copy = a->Intersect(*a);
    ASSERT_EQ(copy->GetGroups().size(), 1u);
    EXPECT_EQ(copy->GetFirstGroup()->GetProperties()[1]->GetName(), L"B");
    EXPECT_EQ(Value(*copy, L"B")->value, 2);
    EXPECT_TRUE(Value(*copy, L"B")->IsValueValid());
}

TEST(PropertyApplyBack, SkipsReadOnlyInvalidAndOtherKinds)
{
    auto* editable = new IntLike(L"Width", 1);
    auto* readOnly = new IntLike(L"Style", 1, true);
    auto* otherKind = new OtherKind(L"Color", 1);
    auto* stale = new IntLike(L"Alpha", 1);
    auto target = TreeWith({editable, readOnly, otherKind, stale});
    Recorder recorder;
    editable->AddListener(&recorder);
    readOnly->AddListener(&recorder);

    auto source = TreeWith({new IntLike(L"Width", 7), new IntLike(L"Style", 7), new IntLike(L"Color", 7),
                            new IntLike(L"Missing", 7)});
    // A value on which the selection disagreed must not be written back.
    auto disagreeing = TreeWith({new IntLike(L"Alpha", 2)})->Intersect(*TreeWith({new IntLike(L"Alpha", 4)}));
    // The duplicate of the intersected Alpha keeps its invalid mark, and this test relies on that
    // to have a value that must be skipped.
    source->GetFirstGroup()->AddProperty(disagreeing->GetFirstGroup()->GetProperties()[0]->Duplicate().release());

    // Only Width takes 7. Style is read-only, target Color is the other kind, Alpha's source is
    // invalid, and Missing has no target.
    target->ApplyValuesFrom(*source);
    EXPECT_EQ(editable->value, 7);
    EXPECT_EQ(readOnly->value, 1);
    EXPECT_EQ(static_cast<OtherKind*>(otherKind)->value, 1);
    EXPECT_EQ(stale->value, 1);
    // Read-only Style also has the recorder but is not written, so the recorder sees one call:
    // editable, with its old value 1.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], std::make_pair(static_cast<CProperty*>(editable), 1));
}

TEST(PropertyApplyBack, RevalidatesTargetAndIgnoresUnmatchedGroups)
{
    auto target = TreeWith({new IntLike(L"Width", 1)});
    auto invalidTarget = target->Intersect(*TreeWith({new IntLike(L"Width", 2)}));
    ASSERT_FALSE(Value(*invalidTarget, L"Width")->IsValueValid());

    auto source = TreeWith({new IntLike(L"Width", 5)});
    source->AddGroup(new CPropertyGroup(L"Elsewhere"));
    // The "Elsewhere" group has no match in the target and is passed over, while a valid source
    // value makes the target's Width valid again.
    invalidTarget->ApplyValuesFrom(*source);
    EXPECT_TRUE(Value(*invalidTarget, L"Width")->IsValueValid());
    EXPECT_EQ(Value(*invalidTarget, L"Width")->value, 5);
}

TEST(PropertyListeners, EachToldOnceWithOldValue)
{
    IntLike p(L"Width", 3);
    IntLike source(L"", 8);
    Recorder first, second;
    p.AddListener(&first);
    p.AddListener(&second);
    // Registering the same listener twice still yields one notification.
    p.AddListener(&first);
    p.CopyValueFrom(source);
    ASSERT_EQ(first.calls.size(), 1u);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].second, 3);
    EXPECT_EQ(second.calls[0].second, 3);
    // Clones and duplicates carry no listeners.
    p.Duplicate()->CopyValueFrom(source);
    EXPECT_EQ(first.calls.size(), 1u);
}

TEST(PropertyOwnership, GroupsAndTreesDeleteOnlyWhatTheyOwn)
{
    int destroyed = 0;
    auto* owned = new IntLike(L"Owned", 1, false, &destroyed);
    IntLike member(L"Member", 1, false, &destroyed);
    // The member lives on the stack, so its group must not delete it.
    member.SetOwnedByGroup(false);
    auto* removed = new IntLike(L"Removed", 1, false, &destroyed);
    CPropertyGroup kept(L"Common");
    // The kept group also lives on the stack and is marked not owned by the tree.
    kept.SetOwnedByTree(false);
    {
        auto tree = TreeWith({owned, &member, removed});
        EXPECT_TRUE(tree->GetFirstGroup()->RemoveProperty(removed));
        // A second removal finds nothing and returns false. The removed property is no longer
        // owned, so the test deletes it itself below.
        EXPECT_FALSE(tree->GetFirstGroup()->RemoveProperty(removed));
        tree->AddGroupFirst(&kept);
        EXPECT_EQ(tree->GetFirstGroup(), &kept);
    }
    // Leaving the scope deletes only the owned property, while the member and removed properties
    // are still alive at this point.
    EXPECT_EQ(destroyed, 1);
    delete removed;
}

} // namespace
