/*
 * Exercises the facade's three kinds of members: proxies kept by name, mediators that hear
 * notifications, and commands created when a notification is sent. The test classes append to one
 * global event list, and each test drains it with TakeEvents to compare the exact order of
 * callbacks. A notification runs its command first and then the interested mediators, and several
 * tests change the registrations in the middle of that path. The last group creates mediators and
 * proxies from class names entered in the registry during setup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "MvcFixture.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/mvc/Facade.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace engine::mvc;

namespace {

// Everything the test classes below did, as "label:Event", in order.
std::vector<std::string> gEvents;
// Returns the events joined by spaces and clears the list. Tests also call it with the result
// ignored, to drop the OnRegister entries of their setup before the part they check.
std::string TakeEvents() {
    std::string out;
    for (auto& e : gEvents) out += (out.empty() ? "" : " ") + e;
    gEvents.clear();
    return out;
}

// The label is separate from the proxy name, so two proxies registered under the same name can
// still be told apart in the event list.
class RecordingProxy : public Proxy {
public:
    static constexpr std::string_view kTypeName = "TestRecordingProxy";
    // Creation by class name passes no arguments, so this constructor supplies the name that the
    // proxy made by CreateProxy is later checked for.
    RecordingProxy() : RecordingProxy("RecordingProxy", "default") {}
    RecordingProxy(std::string name, std::string label) : Proxy(std::move(name)), label(std::move(label)) {}
    void OnRegister() override { gEvents.push_back(label + ":OnRegister"); }
    void OnRemove() override { gEvents.push_back(label + ":OnRemove"); }
    std::string label;
};

// Stands for the wrong class in the typed lookup. No instance is made, so a request for it under a
// taken name has to fail.
class OtherProxy : public Proxy {
public:
    using Proxy::Proxy;
};

class RecordingMediator : public Mediator {
public:
    static constexpr std::string_view kTypeName = "TestRecordingMediator";
    // The default interest lets a mediator built from just a name and a view hear "ping", which
    // the test of creation by class name relies on.
    RecordingMediator(std::string name, Ref<GameObject> view, std::vector<std::string> interests = {"ping"})
        : Mediator(std::move(name), std::move(view)), interests(std::move(interests)) {}
    std::vector<std::string> ListNotificationInterests() const override { return interests; }
    void HandleNotification(const Notification& n) override {
        gEvents.push_back(mediatorName + ":" + n.name);
        // Body and type are copied out so that a test can inspect them after the send has
        // returned.
        lastBody = n.body;
        lastType = n.type;
    }
    void OnRegister() override { gEvents.push_back(mediatorName + ":OnRegister"); }
    void OnRemove() override { gEvents.push_back(mediatorName + ":OnRemove"); }

    std::vector<std::string> interests;
    Value lastBody;
    std::string lastType;
};

class FacadeTest : public mvc_test::MvcFixture {
protected:
    // The event list is global and outlives each fixture, so entries left by an earlier test must
    // be cleared here.
    void SetUp() override {
        MvcFixture::SetUp();
        gEvents.clear();
    }
    // Enters both classes in the registry under their kTypeName, the string that CreateMediator
    // and CreateProxy are given in the tests at the end.
    void RegisterTestTypes(Registry& r) override {
        ASSERT_TRUE(RegisterMediatorClass<RecordingMediator>(r));
        ASSERT_TRUE(RegisterProxyClass<RecordingProxy>(r));
    }
    std::shared_ptr<RecordingMediator> AddMediator(const std::string& name,
                                                   std::vector<std::string> interests = {"ping"}) {
        // The view is an empty Ref: these mediators take part in notifications without a game
        // object behind them.
        auto m = std::make_shared<RecordingMediator>(name, Ref<GameObject>(), std::move(interests));
        EXPECT_TRUE(facade->RegisterMediator(m));
        return m;
    }
};

// Proxies -------------------------------------------------------------------------------------------

TEST_F(FacadeTest, ProxyUnderATakenNameReplacesTheOld) {
    auto first = std::make_shared<RecordingProxy>("Score", "first");
    auto second = std::make_shared<RecordingProxy>("Score", "second");
    facade->RegisterProxy(first);
    facade->RegisterProxy(second);
    // The old proxy hears OnRemove before the new one hears OnRegister, so the two are not both in
    // place when the newcomer starts its work.
    EXPECT_EQ(TakeEvents(), "first:OnRegister first:OnRemove second:OnRegister");
    EXPECT_EQ(facade->RetrieveProxy("Score"), second);

    // The same instance again is already in place: nothing runs.
    facade->RegisterProxy(second);
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(facade->RetrieveProxy("Score"), second);
}

TEST_F(FacadeTest, RemoveProxyRunsOnRemoveOnce) {
    auto proxy = std::make_shared<RecordingProxy>("Score", "p");
    facade->RegisterProxy(proxy);
    TakeEvents();
    EXPECT_EQ(facade->RemoveProxy("Score"), proxy);
    EXPECT_EQ(TakeEvents(), "p:OnRemove");
    EXPECT_FALSE(facade->HasProxy("Score"));
    EXPECT_EQ(facade->RetrieveProxy("Score"), nullptr);
    // Removing an absent name returns null and runs no callback, so the proxy's OnRemove does not
    // run a second time.
    EXPECT_EQ(facade->RemoveProxy("Score"), nullptr);
    EXPECT_EQ(TakeEvents(), "");

    facade->RegisterProxy(proxy);  // a removed name can be taken again
    EXPECT_TRUE(facade->HasProxy("Score"));
}

TEST_F(FacadeTest, TypedRetrieveChecksTheClass) {
    facade->RegisterProxy(std::make_shared<RecordingProxy>("Score", "p"));
    EXPECT_NE(facade->RetrieveProxy<RecordingProxy>("Score"), nullptr);
    EXPECT_EQ(facade->RetrieveProxy<RecordingProxy>("Missing"), nullptr);  // absent is not a mistake
    // The guard starts after the lookup of "Missing", so the warning it waits for belongs to the
    // class mismatch below.
    testing_support::ExpectLog guard(LogLevel::Warning, "[Facade.RetrieveProxy] \"Score\" is not a");
    EXPECT_EQ(facade->RetrieveProxy<OtherProxy>("Score"), nullptr);
}

// Mediators -----------------------------------------------------------------------------------------

TEST_F(FacadeTest, DuplicateMediatorNameIsIgnoredWithAWarning) {
    auto first = AddMediator("Login");
    auto second = std::make_shared<RecordingMediator>("Login", Ref<GameObject>());
    {
        testing_support::ExpectLog guard(LogLevel::Warning,
                                         "[Facade.RegisterMediator] a mediator named \"Login\" is already registered");
        EXPECT_FALSE(facade->RegisterMediator(second));
    }
    EXPECT_EQ(facade->RetrieveMediator("Login"), first);
    facade->SendNotification("ping");
    EXPECT_EQ(TakeEvents(), "Login:OnRegister Login:ping") << "the newcomer was neither registered nor observing";
}

TEST_F(FacadeTest, RemoveMediatorStopsItsInterests) {
    auto login = AddMediator("Login", {"ping", "pong"});
    auto other = AddMediator("Other", {"ping"});
    TakeEvents();
    EXPECT_EQ(facade->RemoveMediator("Login"), login);
    EXPECT_EQ(TakeEvents(), "Login:OnRemove");
    EXPECT_FALSE(facade->HasMediator("Login"));
    // "ping" still reaches Other, while "pong" had no other listener, so one event is expected
    // from the two sends.
    facade->SendNotification("ping");
    facade->SendNotification("pong");
    EXPECT_EQ(TakeEvents(), "Other:ping");
    EXPECT_EQ(facade->RemoveMediator("Login"), nullptr);
}

TEST_F(FacadeTest, NotificationCarriesBodyAndType) {
    auto m = AddMediator("Login", {"ping", "ping"});  // listed twice, delivered once
    TakeEvents();
    facade->SendNotification("ping", Value::List({3, "x"}), "refresh");
    EXPECT_EQ(TakeEvents(), "Login:ping");
    // Index 1 is the second element of the list {3, "x"}, so the nested contents arrived along
    // with the notification.
    EXPECT_EQ(m->lastBody.At(1).AsString(), "x");
    EXPECT_EQ(m->lastType, "refresh");
}

TEST_F(FacadeTest, RemovedNameMayBeTakenDuringTheSameDelivery) {
    // A screen that rebuilds its mediator from a notification: the replacement, registered under
    // the same name mid-delivery, hears only the next one.
    class Rebuilder : public RecordingMediator {
    public:
        using RecordingMediator::RecordingMediator;
        // The facade pointer is fetched before the removal, so registering the replacement does
        // not depend on asking a removed mediator for it. The handler still reads mediatorName
        // after removing itself, and therefore needs this mediator to stay alive until it returns.
        void HandleNotification(const Notification& n) override {
            RecordingMediator::HandleNotification(n);
            Facade* f = facade();
            f->RemoveMediator(mediatorName);
            f->RegisterMediator(std::make_shared<RecordingMediator>(mediatorName, Ref<GameObject>()));
        }
    };
    facade->RegisterMediator(std::make_shared<Rebuilder>("Screen", Ref<GameObject>()));
    TakeEvents();
    facade->SendNotification("ping");
    // A single "Screen:ping" shows that the replacement, though interested in "ping" and
    // registered before the delivery ended, was not called in it.
    EXPECT_EQ(TakeEvents(), "Screen:ping Screen:OnRemove Screen:OnRegister");
    facade->SendNotification("ping");
    EXPECT_EQ(TakeEvents(), "Screen:ping");
}

TEST_F(FacadeTest, MediatorWhoseViewDiedStillHearsNotifications) {
    Ref<GameObject> view = GameObject::Create("LoginPanel");
    auto m = std::make_shared<RecordingMediator>("Login", view);
    facade->RegisterMediator(m);
    TakeEvents();
    // The test still holds its own Ref to the view, yet the mediator's view reads as empty after
    // the end of the frame: a Ref does not keep a destroyed object alive.
    Destroy(view);
    world->EndOfFrame();
    facade->SendNotification("ping");
    EXPECT_EQ(TakeEvents(), "Login:ping");
    EXPECT_FALSE(m->ViewComponent()) << "the view reads as gone; the mediator decides what that means";
}

TEST_F(FacadeTest, NotifierSendsThroughTheFacadeItIsRegisteredWith) {
    auto sender = AddMediator("Sender", {});
    auto listener = AddMediator("Listener", {"ping"});
    Facade elsewhere;
    // Another, empty facade is made current. Had the sender used the current one, Listener, which
    // is registered with the fixture's facade, would hear nothing.
    engine::ScopedCurrent<Facade> current(&elsewhere);
    TakeEvents();
    sender->SendNotification("ping");
    EXPECT_EQ(TakeEvents(), "Listener:ping");
}

// Commands ------------------------------------------------------------------------------------------

struct CountingCommand : SimpleCommand {
    // Counts instances across the whole program run, so a test that checks the numbers first sets
    // it to zero.
    static inline int made = 0;
    CountingCommand() { ++made; }
    void Execute(const Notification& n) override {
        // The number is read when the command runs, not when it is built: two instances built
        // ahead of time would both print the later count.
        gEvents.push_back(fmt::format("cmd{}:{}", made, n.body.AsInt()));
        SendNotification("pong");
    }
};

TEST_F(FacadeTest, CommandRunsFreshBeforeObservers) {
    CountingCommand::made = 0;
    AddMediator("Login", {"ping", "pong"});
    TakeEvents();
    facade->RegisterCommand<CountingCommand>("ping");
    EXPECT_TRUE(facade->HasCommand("ping"));
    facade->SendNotification("ping", 1);
    facade->SendNotification("ping", 2);
    // A new instance each time; its own notification is delivered inside Execute, before the
    // observers of the one that triggered it.
    EXPECT_EQ(TakeEvents(), "cmd1:1 Login:pong Login:ping cmd2:2 Login:pong Login:ping");

    facade->RemoveCommand("ping");
    EXPECT_FALSE(facade->HasCommand("ping"));
    facade->SendNotification("ping", 3);
    EXPECT_EQ(TakeEvents(), "Login:ping");
}

TEST_F(FacadeTest, CommandMayRemoveAMediatorBeforeItsTurn) {
    AddMediator("Login");
    TakeEvents();
    // The factory form suits a command class local to the test. The command runs before the
    // mediators are called, so Login is gone by its turn and its "ping" must not appear.
    facade->RegisterCommand("ping", [] {
        struct Closer : SimpleCommand {
            void Execute(const Notification&) override { facade()->RemoveMediator("Login"); }
        };
        return std::make_shared<Closer>();
    });
    facade->SendNotification("ping");
    EXPECT_EQ(TakeEvents(), "Login:OnRemove");
}

TEST_F(FacadeTest, RegisteringACommandAgainReplacesIt) {
    facade->RegisterCommand("ping", MakeCommandFactory<CountingCommand>());
    facade->RegisterCommand("ping", [] {
        struct Quiet : SimpleCommand {
            void Execute(const Notification&) override { gEvents.push_back("quiet"); }
        };
        return std::make_shared<Quiet>();
    });
    facade->SendNotification("ping", 0);
    // Had the first factory still been in use, a "cmd" entry would stand beside "quiet".
    EXPECT_EQ(TakeEvents(), "quiet");
}

// Has no default constructor, so it is added through a lambda that supplies the label rather than
// by its type.
struct Step : SimpleCommand {
    explicit Step(std::string label) : label(std::move(label)) {}
    void Execute(const Notification& n) override { gEvents.push_back(label + ":" + n.body.AsString()); }
    std::string label;
};

struct StartupCommand : MacroCommand {
    static inline int initialized = 0;

protected:
    // The sub-commands are added here as factories, and they run in the order they are added. The
    // counter shows how often this setup happens: once for the single send in the test.
    void InitializeMacroCommand() override {
        ++initialized;
        AddSubCommand([] { return std::make_shared<Step>("model"); });
        AddSubCommand([] { return std::make_shared<Step>("view"); });
        AddSubCommand<CountingCommand>();
    }
};

TEST_F(FacadeTest, MacroCommandRunsSubCommandsInOrder) {
    StartupCommand::initialized = 0;
    CountingCommand::made = 0;
    facade->RegisterCommand<StartupCommand>("startup");
    TakeEvents();
    {
        // The counting step reads the body as an int and the others as a string: the body is
        // the same notification for all of them.
        testing_support::ExpectLog guard(LogLevel::Warning, "[Value.AsInt] expected int, the value is string");
        facade->SendNotification("startup", "go");
    }
    // The body "go" cannot be read as an int, so the counting step prints 0. Its "pong" leaves no
    // entry because no mediator is registered yet.
    EXPECT_EQ(TakeEvents(), "model:go view:go cmd1:0");
    EXPECT_EQ(StartupCommand::initialized, 1);

    // Built from a list and run by hand outside any facade, its sub-commands send through the
    // current one.
    AddMediator("Login", {"pong"});
    TakeEvents();
    MacroCommand listed({MakeCommandFactory<CountingCommand>(), MakeCommandFactory<CountingCommand>()});
    listed.Execute(Notification{"manual", 5, ""});
    // The count carries on from the 1 reached above. Seeing 2 and then 3 shows that each
    // sub-command is created just before it runs; if both were built first, both would print 3.
    EXPECT_EQ(TakeEvents(), "cmd2:5 Login:pong cmd3:5 Login:pong");
}

// Classes by name -----------------------------------------------------------------------------------

TEST_F(FacadeTest, MediatorCreatedByClassNameGetsItsViewRoot) {
    Ref<GameObject> view = GameObject::Create("LoginPanel");
    // This call creates the mediator without registering it; the facade learns of it in the
    // separate RegisterMediator call below.
    auto created = Facade::CreateMediator("TestRecordingMediator", "Login", view);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<RecordingMediator>(created), nullptr);
    EXPECT_EQ(created->MediatorName(), "Login");
    EXPECT_EQ(created->ViewComponent(), view);

    ASSERT_TRUE(facade->RegisterMediator(created));
    TakeEvents();
    facade->SendNotification("ping");
    EXPECT_EQ(TakeEvents(), "Login:ping");
    EXPECT_EQ(facade->RetrieveMediator<RecordingMediator>("Login"), created);

    auto proxy = Facade::CreateProxy("TestRecordingProxy");
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->ProxyName(), "RecordingProxy");
}

TEST_F(FacadeTest, UnknownClassNamesGiveNothing) {
    {
        testing_support::ExpectLog guard(LogLevel::Error, "[Facade.CreateMediator] no mediator class named \"Nope\"");
        EXPECT_EQ(Facade::CreateMediator("Nope", "Login", {}), nullptr);
    }
    {
        testing_support::ExpectLog guard(LogLevel::Error, "[Facade.CreateProxy] no proxy class named \"Nope\"");
        EXPECT_EQ(Facade::CreateProxy("Nope"), nullptr);
    }
    {
        // A name of another kind (a proxy asked for as a mediator) is refused by the registry.
        testing_support::ExpectLog guard(LogLevel::Error, "is not of the requested kind");
        EXPECT_EQ(Facade::CreateMediator("TestRecordingProxy", "Login", {}), nullptr);
    }
}

}  // namespace
