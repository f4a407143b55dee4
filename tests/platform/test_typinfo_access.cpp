// Published properties and handlers reached by name: each kind of property, the
// errors of the property services, published handlers bound to events, classes made
// by name and classes described only from data.
#include <gtest/gtest.h>

#include <string>

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/TypInfo.h"

using namespace vcl;
using namespace rtl;

namespace {

// A form with published handlers, as the add-in's dialogs have them.
class TFormProbe : public TForm {
    FH_PUBLISHED(TFormProbe, TForm)
public:
    using TForm::TForm;
    ~TFormProbe() override;
    // The parameter list has to match the event it is bound to: this one fits OnClick, which
    // passes only the sender. Storing the sender lets a test check which object fired the event.
    void btnOKClick(TObject* sender) { Clicked = sender; }
    // The second parameter is a reference, so the caller that raised the event sees caFree in its
    // own variable. That extra parameter is also what makes this handler unfit for OnClick.
    void FormClose(TObject*, TCloseAction& action) { action = TCloseAction::caFree; }
    TObject* Clicked = nullptr;
};
TFormProbe::~TFormProbe() = default;

const TTypeData* TFormProbe::PublishedData(const TClassInfo& cls) {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. The strings are the names the handlers are found under, and their spelling here is
    // what MethodName gives back, whatever case a lookup used.
    static const TTypeData data = TPublisher<TFormProbe>(cls)
                                      .Method<&TFormProbe::btnOKClick>("btnOKClick")
                                      .Method<&TFormProbe::FormClose>("FormClose")
                                      .Build();
    return &data;
}

TEST(PropertyLookup, NamesIgnoreCaseAndFollowTheAncestors) {
    TButton button(nullptr);
    EXPECT_NE(GetPropInfo(&button, "caption"), nullptr);
    EXPECT_NE(GetPropInfo(&button, "TAG"), nullptr);      // TComponent's
    EXPECT_NE(GetPropInfo(&button, "Left"), nullptr);     // TControl's
    EXPECT_EQ(GetPropInfo(&button, "Checked"), nullptr);  // a check box's, not a button's
    TGroupBox group(nullptr);
    EXPECT_EQ(GetPropInfo(&group, "Checked"), nullptr);
    TCheckBox check(nullptr);
    EXPECT_NE(GetPropInfo(&check, "Checked"), nullptr);
    // TControl declares Caption but does not publish it.
    TBevel bevel(nullptr);
    EXPECT_EQ(GetPropInfo(&bevel, "Caption"), nullptr);
    // No instance means no class to search, and the lookup answers with null just as it does for
    // an unknown name.
    EXPECT_EQ(GetPropInfo(nullptr, "Caption"), nullptr);

    // Ancestors first, every name once.
    auto list = GetPropList(&button);
    // An assertion that stops the test, because the lines below index the list and would read past
    // the end of a shorter one.
    ASSERT_GE(list.size(), 6u);
    EXPECT_EQ(list[0]->Name, "Name");
    EXPECT_EQ(list[1]->Name, "Tag");
    EXPECT_EQ(list[2]->Name, "Left");
    int captions = 0;
    // SameText yields a bool that counts as 0 or 1, so a second Caption published again by a
    // descendant, even in another letter case, would raise the sum to 2.
    for (const TPropInfo* p : list) captions += SameText(p->Name, "Caption");
    EXPECT_EQ(captions, 1);
}

TEST(PropertyAccess, EachKindReadsAndWrites) {
    TForm form(nullptr);
    // The form owns the button and the other components created below, and frees them when it goes
    // out of scope, so nothing here is deleted by hand.
    auto* button = new TButton(&form);
    SetStrProp(button, "Caption", "OK");
    EXPECT_EQ(button->Caption(), "OK");
    SetOrdProp(button, "ModalResult", mrOk);
    EXPECT_EQ(GetOrdProp(button, "modalresult"), mrOk);
    SetOrdProp(button, "Default", 1);  // Boolean
    EXPECT_TRUE(button->Default());
    // The stored ordinal 1 is turned into text through the property's own type: for this Boolean,
    // 0 would be False and 1 is True.
    EXPECT_EQ(GetEnumName(FindPropInfo(button, "Default").PropType(), GetOrdProp(button, "Default")), "True");

    const TPropInfo& align = FindPropInfo(button, "Anchors");
    // A set travels as an integer bit mask. The parser accepts the blank after the comma, while
    // SetToString below writes none, so the text that comes back is not letter for letter the one
    // passed in. Its last argument asks for the brackets.
    SetOrdProp(button, align, StringToSet(align.PropType(), "[akLeft, akBottom]"));
    EXPECT_EQ(button->Anchors(), akLeft | akBottom);
    EXPECT_EQ(SetToString(align.PropType(), GetOrdProp(button, align), true), "[akLeft,akBottom]");

    auto* edit = new TEdit(&form);
    SetOrdProp(edit, "PasswordChar", '*');
    EXPECT_EQ(edit->PasswordChar(), '*');

    // Objects: a part (the font) and a reference (the action).
    TObject* font = GetObjectProp(button, "Font");
    // The property hands out the button's own font rather than a copy, which is why the style
    // written through this pointer shows up in button->Font(). The test stops here on a mismatch,
    // as the next line writes through the pointer.
    ASSERT_EQ(font, &button->Font());
    SetOrdProp(font, "Style", fsBold | fsUnderline);
    EXPECT_EQ(button->Font().Style(), fsBold | fsUnderline);
    auto* action = new TAction(&form);
    action->SetCaption("Stripe");
    // Linking the action passes its caption on to the button, so the OK set earlier is replaced by
    // Stripe. The caption was given to the action first, so the link alone has to carry it over.
    SetObjectProp(button, "Action", action);
    EXPECT_EQ(button->Caption(), "Stripe");
    EXPECT_EQ(GetObjectProp(button, "Action"), action);
    // Null is a valid value for a reference property and removes the link.
    SetObjectProp(button, "Action", nullptr);
    EXPECT_EQ(button->Action(), nullptr);

    // Text forms, one per kind, read back unchanged.
    auto* label = new TLabel(&form);
    for (const char* name : {"Alignment", "Anchors", "Caption", "Color", "Enabled", "Width"}) {
        const TPropInfo& p = FindPropInfo(label, name);
        std::string text = GetPropText(label, p);
        SetPropText(label, p, text);
        EXPECT_EQ(GetPropText(label, p), text) << name;
    }
    // Colours are accepted by their symbolic name as well as in the form GetPropText produced
    // above.
    SetPropText(label, FindPropInfo(label, "Color"), "clRed");
    EXPECT_EQ(label->Color(), clRed);
    // Written in lower case on purpose: enumeration names are matched without regard to case, as
    // property names are.
    SetPropText(label, FindPropInfo(label, "Alignment"), "tacenter");
    EXPECT_EQ(label->Alignment(), taCenter);
}

TEST(PropertyErrors, MessagesNameWhatIsWrong) {
    TButton button(nullptr);
    // Run holds the call that must fail, Message the exact text expected from it, and Name only
    // labels a failure in the output.
    struct Case {
        const char* Name;
        std::function<void()> Run;
        const char* Message;
    };
    // Each entry breaks one rule. Visible is a Boolean, so 2 lies outside its range of 0 to 1. In
    // the set text akLeft is valid, and the message must name akMiddle, the element that is not.
    // The button offered as an Action is a live object, but not of the class the property takes.
    const Case cases[] = {
        {"unknown", [&] { GetOrdProp(&button, "Nope"); }, "Unknown property: 'Nope'"},
        {"wrong kind", [&] { GetStrProp(&button, "ModalResult"); }, "Invalid property value"},
        {"enum out of range", [&] { SetOrdProp(&button, "Visible", 2); }, "Invalid property value"},
        {"set element", [&] { StringToSet(FindPropInfo(&button, "Anchors").PropType(), "[akLeft,akMiddle]"); },
         "Invalid property element: akMiddle"},
        {"enum text", [&] { SetPropText(&button, FindPropInfo(&button, "Visible"), "Maybe"); },
         "Invalid property value"},
        {"object of another class", [&] { SetObjectProp(&button, "Action", &button); }, "Invalid property value"},
    };
    for (const Case& c : cases) {
        try {
            c.Run();
            // Reached only when no exception came. The failure is recorded without ending the
            // test, so the remaining cases still run.
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const Exception& e) {
            // The catch takes the common base class, so this loop compares messages only; the
            // exception classes are checked after it.
            EXPECT_EQ(e.Message(), c.Message) << c.Name;
        }
    }
    // Callers tell the failures apart by class: an unknown name, a value that does not fit its
    // type, and text that is not a number at all.
    EXPECT_THROW(GetOrdProp(&button, "Nope"), EPropertyError);
    EXPECT_THROW(SetOrdProp(&button, "Visible", 2), EPropertyConvertError);
    EXPECT_THROW(SetPropText(&button, FindPropInfo(&button, "Width"), "wide"), EConvertError);
}

TEST(PublishedMethods, HandlersBindByNameAndKeepTheirSignature) {
    TFormProbe form(nullptr);
    auto* button = new TButton(&form);
    // The event belongs to the button, but the handler is looked up in the form, so both objects
    // are passed. The upper-case name still finds btnOKClick.
    BindMethodProp(button, FindPropInfo(button, "OnClick"), &form, "BTNOKCLICK");
    button->Click();
    EXPECT_EQ(form.Clicked, button);
    // The text form is the handler's name as published, not the upper-case spelling used to bind
    // it.
    EXPECT_EQ(GetPropText(button, FindPropInfo(button, "OnClick")), "btnOKClick");
    EXPECT_EQ(MethodName(form.ClassType(), GetMethodProp(button, "OnClick").Code), "btnOKClick");
    EXPECT_TRUE(MethodAddress(&form, "FormClose"));
    EXPECT_FALSE(MethodAddress(&form, "FormShow"));

    BindMethodProp(&form, FindPropInfo(&form, "OnClose"), &form, "FormClose");
    // Starts at a value other than caFree, so the check below passes only if the bound handler
    // really ran and wrote through the reference.
    TCloseAction action = TCloseAction::caHide;
    form.OnClose(&form, action);
    EXPECT_EQ(action, TCloseAction::caFree);

    try {
        // FormClose exists, but it expects a close action that OnClick never passes. Binding
        // compares the signatures and refuses, naming both the method and the event.
        BindMethodProp(button, FindPropInfo(button, "OnClick"), &form, "FormClose");
        ADD_FAILURE() << "a handler of another signature was bound";
    } catch (const EPropertyConvertError& e) {
        EXPECT_EQ(e.Message(), "Method 'FormClose' does not fit OnClick");
    }
    try {
        BindMethodProp(button, FindPropInfo(button, "OnClick"), &form, "btnCancelClick");
        ADD_FAILURE() << "an unknown handler was bound";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), "Method 'btnCancelClick' not found");
    }
    // An empty TMethod unassigns the event, which then tests as false.
    SetMethodProp(button, "OnClick", TMethod{});
    EXPECT_FALSE(button->OnClick);
}

TEST(ClassRegistry, PlatformClassesAreMadeByName) {
    TForm owner(nullptr);
    const TClassInfo& cls = FindClass("tbutton");
    // The second argument becomes the new component's owner, so the form frees the button.
    TObject* obj = CreateInstance(cls, &owner);
    auto* button = dynamic_cast<TButton*>(obj);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Owner(), &owner);
    // GetClass reports an unregistered class with null, while FindClass below throws and names the
    // class.
    EXPECT_EQ(GetClass("TAdvStringGrid"), nullptr);
    try {
        FindClass("TAdvStringGrid");
        ADD_FAILURE();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TAdvStringGrid not found");
    }
    RegisterClass(TFormProbe::StaticClass());
    EXPECT_EQ(GetClass("TFormProbe"), &TFormProbe::StaticClass());
    // Registration makes a class findable by name but does not make it creatable.
    EXPECT_THROW(CreateInstance(TFormProbe::StaticClass(), nullptr), EClassNotFound);  // no factory
    // The registry outlives this test, so the entry is taken out again for the tests that follow.
    UnRegisterClass(TFormProbe::StaticClass());
    EXPECT_EQ(GetClass("TFormProbe"), nullptr);
}

TEST(DynamicClass, PropertiesLiveInTheInstance) {
    // Names are numbered from 0 in the order given: gkPlain is 0 and gkFancy is 1, so the default
    // of 1 given to Kind below means gkFancy.
    static const TTypeInfo kindType = MakeEnumType("TGridKind", {"gkPlain", "gkFancy"});
    TDynamicClass grid("TAdvStringGrid", TCustomControl::StaticClass());
    // The last argument is the value every new instance starts with, here 5.
    grid.AddProperty("ColCount", IntegerTypeInfo(), 5);
    grid.AddProperty("Kind", kindType, 1);
    grid.AddProperty("DefaultRowHeight", FloatTypeInfo());
    grid.AddProperty("Hint2", StringTypeInfo());
    // The class decides how an object property behaves: a component class gives a reference to an
    // object owned elsewhere, while TStrings below gives a list that each instance has for itself.
    grid.AddProperty("Popup", ClassTypeInfo(TComponent::StaticClass()));
    grid.AddProperty("Rows", ClassTypeInfo(TStrings::StaticClass()));
    grid.AddProperty("OnClickCell", std::make_shared<TTypeInfo>(MakeEventType<TNotifyEvent>()));
    // A described class can itself be an ancestor. TMyGrid takes over ColCount and the other
    // properties, and only TMyGrid is registered.
    TDynamicClass derived("TMyGrid", grid.ClassInfo());
    derived.AddProperty("Extra", BooleanTypeInfo(), 1);
    RegisterClass(derived.ClassInfo());

    // Declared after both class descriptions, so it is destroyed before them and frees its two
    // controls while their classes still exist.
    TForm form(nullptr);
    TObject* a = CreateInstance(FindClass("TMyGrid"), &form);
    TObject* b = CreateInstance(derived.ClassInfo(), &form);
    auto* control = dynamic_cast<TCustomControl*>(a);
    ASSERT_NE(control, nullptr);
    // The C++ object is a TCustomControl, yet it reports the described name. The ancestry runs
    // from TMyGrid through TAdvStringGrid to the native classes.
    EXPECT_EQ(control->ClassName(), "TMyGrid");
    EXPECT_TRUE(control->InheritsFrom("tadvstringgrid"));
    EXPECT_TRUE(control->InheritsFrom("TWinControl"));

    EXPECT_EQ(GetOrdProp(a, "ColCount"), 5);
    EXPECT_EQ(GetOrdProp(a, "Extra"), 1);
    SetOrdProp(a, "ColCount", 9);
    SetFloatProp(a, "DefaultRowHeight", 17.5);
    SetStrProp(a, "Hint2", "grid");
    // Moves Kind from its default 1 to 0, so the ordinal read below cannot be the untouched
    // default.
    SetPropText(a, FindPropInfo(a, "Kind"), "gkPlain");
    SetOrdProp(a, "Left", 40);  // a native ancestor's property on the native part
    EXPECT_EQ(GetOrdProp(a, "ColCount"), 9);
    EXPECT_EQ(GetOrdProp(b, "ColCount"), 5);  // each instance its own values
    EXPECT_DOUBLE_EQ(GetFloatProp(a, "DefaultRowHeight"), 17.5);
    // A float's text reads back as the same value, all its digits kept.
    SetFloatProp(a, "DefaultRowHeight", 2.0 / 3);
    // The description belongs to the class and not to one instance, so the same one serves a and
    // b.
    const TPropInfo& height = FindPropInfo(a, "DefaultRowHeight");
    EXPECT_EQ(GetPropText(a, height), "0.6666666666666666");
    SetPropText(b, height, GetPropText(a, height));
    // Compared exactly, without a tolerance: one digit fewer in the text would give b a slightly
    // different number.
    EXPECT_EQ(GetFloatProp(b, "DefaultRowHeight"), 2.0 / 3);
    SetFloatProp(a, "DefaultRowHeight", 17.5);
    EXPECT_EQ(GetStrProp(a, "Hint2"), "grid");
    EXPECT_EQ(GetOrdProp(a, "Kind"), 0);
    EXPECT_EQ(control->Left(), 40);

    // An owned part per instance, changed through its own interface.
    auto* rows = dynamic_cast<TStrings*>(GetObjectProp(a, "Rows"));
    ASSERT_NE(rows, nullptr);
    rows->Add("r1");
    EXPECT_EQ(dynamic_cast<TStrings*>(GetObjectProp(a, "Rows"))->Count(), 1);
    EXPECT_NE(GetObjectProp(b, "Rows"), rows);

    // A reference is forgotten when its component goes.
    auto* popup = new TPopupMenu(&form);
    SetObjectProp(a, "Popup", popup);
    EXPECT_EQ(GetObjectProp(a, "Popup"), popup);
    // Deleted ahead of its owner to show that the property is cleared rather than left pointing at
    // freed memory.
    delete popup;
    EXPECT_EQ(GetObjectProp(a, "Popup"), nullptr);

    TFormProbe probe(nullptr);
    BindMethodProp(a, FindPropInfo(a, "OnClickCell"), &probe, "btnOKClick");
    EXPECT_EQ(GetPropText(a, FindPropInfo(a, "OnClickCell")), "");  // the form is not its owner
    // Must happen before derived goes out of scope, or the registry would still refer to a class
    // description that no longer exists.
    UnRegisterClass(derived.ClassInfo());
}

}  // namespace
