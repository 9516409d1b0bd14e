/*
 * Tests the COM layer: GUID texts, reference counting through the class factory and ComPtr, and
 * the registration that leads from a ProgID to a CLSID to a module path. Thing is a tiny
 * in-process object whose constructor and destructor keep liveThings, so a leaked or doubled
 * release shows up as a wrong count. The registration tests first point two environment variables
 * at temporary folders, then register, look up and try to create. Creation fails in these tests by
 * design, and the error code tells how far the lookup came.
 */
#include "platform/ComObj.h"

#include "platform/Registry.h"
#include "platform/tests/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr CLSID kClass = MakeGUID("{1B6E47E1-F389-4BBA-9524-B96E0BA2CBDA}");

// The destructor is protected and not virtual, so nobody can delete an object through this
// interface; it has to go through its reference count.
class IThing : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{3AF0DB73-1740-4B97-B9D5-830556FC91E9}");
    virtual int Value() = 0;

protected:
    ~IThing() = default;
};

// Shared by the whole file: a test that leaks a Thing would spoil the counts of the tests that run
// after it.
int liveThings = 0;
class Thing : public TComObject<IThing> {
public:
    Thing() { ++liveThings; }
    ~Thing() override { --liveThings; }
    int Value() override { return 42; }
};

TEST(ComObj, GUIDTexts) {
    EXPECT_EQ(GUIDToString(kClass), "{1B6E47E1-F389-4BBA-9524-B96E0BA2CBDA}");
    GUID parsed;
    ASSERT_TRUE(StringToGUID("{1b6e47e1-f389-4bba-9524-b96e0ba2cbda}", parsed));
    EXPECT_EQ(parsed, kClass);
    for (const char* bad : {"", "1B6E47E1-F389-4BBA-9524-B96E0BA2CBDA", "{1B6E47E1-F389-4BBA-9524-B96E0BA2CBDG}",
                            "{1B6E47E1F389-4BBA-9524-B96E0BA2CBDA0}"})
        EXPECT_FALSE(StringToGUID(bad, parsed)) << bad;
}

TEST(ComObj, ReferencesAndInterfaces) {
    ComPtr<IUnknown> unknown;
    {
        auto* raw = new TClassFactory<Thing>();
        // Attach takes over a reference without adding one, so the factory needs this AddRef
        // first; without it the ComPtr would release a reference nobody had taken.
        raw->AddRef();
        ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Attach(raw);
        ASSERT_EQ(factory->CreateInstance(nullptr, IThing::IID_, unknown.PutVoid()), S_OK);
        // Asks for an interface Thing does not have. The call must fail, leave the out pointer
        // null and destroy the Thing it may have built on the way.
        void* none = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::IID_, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(liveThings, 1) << "the failed creation left nothing behind";
    // CreateInstance handed out an IThing reference.
    ComPtr<IThing> thing = ComPtr<IThing>::Attach(static_cast<IThing*>(static_cast<void*>(unknown.Detach())));
    EXPECT_EQ(thing->Value(), 42);
    // A second reference to the same object: thing and again now hold one each. Resetting thing
    // leaves one and the object lives; resetting again drops the last and runs the destructor.
    ComPtr<IUnknown> again = thing.As<IUnknown>();
    EXPECT_TRUE(again);
    EXPECT_FALSE(thing.As<IClassFactory>());
    thing.Reset();
    EXPECT_EQ(liveThings, 1) << "one reference is left";
    again.Reset();
    EXPECT_EQ(liveThings, 0);
}

TEST(ComObj, RegistrationAndCreationFailures) {
    // Both hives start empty in folders of their own, so registrations of the real machine and
    // user can't change the results. The folders are declared before the variables and so are
    // destroyed after them.
    TemporaryFolder machine, user;
    ScopedEnvironment hive("ZVR_MACHINE_CONFIG", machine.path().string());
    ScopedEnvironment userHive("XDG_CONFIG_HOME", user.path().string());
    EXPECT_FALSE(ProgIDRegistered("WlkOvexCOM.Ovex"));
    try {
        CreateComObject<IThing>(kClass);
        ADD_FAILURE() << "created";
    } catch (const EOleSysError& error) {
        EXPECT_EQ(error.ErrorCode(), REGDB_E_CLASSNOTREG);
    }

    // Registering doesn't need the library to exist. The missing file shows up at creation, and
    // the error then changes from REGDB_E_CLASSNOTREG to CO_E_DLLNOTFOUND.
    RegisterComClass(kClass, "WlkOvexCOM.Ovex", (machine.path() / "libMissing.so").string());
    EXPECT_FALSE(std::filesystem::exists(RegistryHivePath(HKEY_CLASSES_ROOT)))
        << "a class of the user needs no rights on the machine's hive";
    EXPECT_TRUE(ProgIDRegistered("WlkOvexCOM.Ovex"));
    EXPECT_TRUE(ProgIDRegistered("wlkovexcom.ovex")) << "names compare without case";
    CLSID found;
    ASSERT_TRUE(CLSIDFromProgID("WlkOvexCOM.Ovex", found));
    EXPECT_EQ(found, kClass);
    try {
        CreateComObject<IThing>(kClass);
        ADD_FAILURE() << "created";
    } catch (const EOleSysError& error) {
        EXPECT_EQ(error.ErrorCode(), CO_E_DLLNOTFOUND);
    }
    UnregisterComClass(kClass, "WlkOvexCOM.Ovex");
    EXPECT_FALSE(ProgIDRegistered("WlkOvexCOM.Ovex"));
    EXPECT_FALSE(CLSIDFromProgID("WlkOvexCOM.Ovex", found));
}

// The machine's classes are what an administrator registered; the user's
// own registration of a class comes before them.
TEST(ComObj, TheUsersClassesComeBeforeTheMachines) {
    TemporaryFolder machine, user;
    ScopedEnvironment hive("ZVR_MACHINE_CONFIG", machine.path().string());
    ScopedEnvironment userHive("XDG_CONFIG_HOME", user.path().string());
    // Writing through HKEY_CLASSES_ROOT plays the administrator: RegisterComClass leaves that hive
    // alone and would give a user's registration instead.
    TRegistry classes(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(classes.OpenKey("\\CLSID\\" + GUIDToString(kClass) + "\\InprocServer32", true));
    classes.WriteString("", "/machine/libThing.so");
    ASSERT_TRUE(classes.OpenKey("\\Thing.Machine\\CLSID", true));
    classes.WriteString("", GUIDToString(kClass));
    EXPECT_TRUE(ProgIDRegistered("Thing.Machine"));
    EXPECT_TRUE(ModuleRegistered("/machine/libThing.so"));
    EXPECT_FALSE(ModuleRegistered("/user/libThing.so"));

    RegisterComClass(kClass, "Thing.User", "/user/libThing.so");
    EXPECT_TRUE(ProgIDRegistered("Thing.User"));
    EXPECT_TRUE(ProgIDRegistered("Thing.Machine"));
    EXPECT_TRUE(ModuleRegistered("/user/libThing.so"));
    // Both registrations carry the same CLSID and neither library exists, so the path in the error
    // text is what shows which one was picked.
    try {
        CreateComObject<IThing>(kClass);
        ADD_FAILURE() << "created";
    } catch (const EOleSysError& error) {
        EXPECT_EQ(error.ErrorCode(), CO_E_DLLNOTFOUND);
        EXPECT_NE(std::string(error.what()).find("/user/libThing.so"), std::string::npos) << error.what();
    }
    UnregisterComClass(kClass, "Thing.User");
    EXPECT_FALSE(ModuleRegistered("/user/libThing.so"));
    EXPECT_TRUE(ModuleRegistered("/machine/libThing.so")) << "the machine's classes stay";
}

} // namespace
