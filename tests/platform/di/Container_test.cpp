/*
 * Tests the di container: whether each object scope shares an instance across lookups or within
 * one resolution, that factories reach their dependencies through the resolver they are given, and
 * that named and unnamed registrations stay apart. It also checks that removeAll releases shared
 * instances, and that an assembler runs every assembly's assemble step before any loaded step,
 * each in list order.
 */
#include <gtest/gtest.h>

#include "platform/di/Container.h"

namespace {

struct IService {
    virtual ~IService() = default;
};
struct Service : IService {};
struct IUser {
    virtual ~IUser() = default;
    virtual std::shared_ptr<IService> dependency() const = 0;
};
// Keeps the service its factory resolved, so a test can compare it with a direct lookup.
struct User : IUser {
    explicit User(std::shared_ptr<IService> s) : s_(std::move(s)) {}
    std::shared_ptr<IService> dependency() const override { return s_; }
    std::shared_ptr<IService> s_;
};

}  // namespace

TEST(Container, LifetimesSharedTransientAndGraph) {
    struct Case {
        di::ObjectScope scope;
        bool sameAcrossLookups;
        bool sameWithinOneGraph;
    };
    // Container scope keeps one instance per container, transient builds one per lookup, and graph
    // shares one only within a single top-level resolve.
    const Case cases[] = {
        {di::ObjectScope::container, true, true},
        {di::ObjectScope::transient, false, false},
        {di::ObjectScope::graph, false, true},
    };
    for (const auto& c : cases) {
        di::Container container;
        int made = 0;
        container.registerService<IService>([&](di::Resolver&) { ++made; return std::make_shared<Service>(); })
            .inObjectScope(c.scope);
        // A user whose factory looks the service up twice: one resolution graph.
        container.registerService<std::pair<std::shared_ptr<IService>, std::shared_ptr<IService>>>(
            [](di::Resolver& r) {
                // Both resolve calls run inside one top-level resolve of the pair, so graph scope
                // must return the same service twice; the pair itself is transient.
                return std::make_shared<std::pair<std::shared_ptr<IService>, std::shared_ptr<IService>>>(
                    r.resolve<IService>(), r.resolve<IService>());
            }).inObjectScope(di::ObjectScope::transient);
        auto a = container.resolve<IService>();
        auto b = container.resolve<IService>();
        // Streaming the scope as an int tells which case failed.
        EXPECT_EQ(a == b, c.sameAcrossLookups) << static_cast<int>(c.scope);
        auto pair = container.resolve<std::pair<std::shared_ptr<IService>, std::shared_ptr<IService>>>();
        EXPECT_EQ(pair->first == pair->second, c.sameWithinOneGraph) << static_cast<int>(c.scope);
    }
}

TEST(Container, FactoriesResolveThroughTheResolverAndNamesAreSeparate) {
    di::Container container;
    container.registerService<IService>([](di::Resolver&) { return std::make_shared<Service>(); })
        .inObjectScope(di::ObjectScope::container);
    container.registerService<IUser>([](di::Resolver& r) { return std::make_shared<User>(r.resolve<IService>()); },
                                     "Named")
        .inObjectScope(di::ObjectScope::container);
    // An unnamed lookup gives null rather than falling back to the named registration.
    EXPECT_EQ(container.resolve<IUser>(), nullptr);  // only the named registration exists
    auto user = container.resolve<IUser>("Named");
    ASSERT_NE(user, nullptr);
    // With container scope, the service injected into the user is the same object a later direct
    // lookup returns.
    EXPECT_EQ(user->dependency(), container.resolve<IService>());
    EXPECT_EQ(container.resolve<IService>("Other"), nullptr);
}

TEST(Container, RemoveAllDropsRegistrationsAndSharedInstances) {
    di::Container container;
    container.registerService<IService>([](di::Resolver&) { return std::make_shared<Service>(); })
        .inObjectScope(di::ObjectScope::container);
    // The temporary shared_ptr dies at the end of this line, so the container's cached copy is the
    // only thing keeping the weak pointer alive.
    std::weak_ptr<IService> weak = container.resolve<IService>();
    EXPECT_FALSE(weak.expired());
    container.removeAll();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(container.resolve<IService>(), nullptr);
    EXPECT_EQ(container.registrationCount(), 0u);
}

TEST(Assembler, AssemblesAllInOrderThenLoadsAllInOrder) {
    std::vector<std::string> calls;
    struct Recording : di::Assembly {
        Recording(std::string n, std::vector<std::string>& c) : name(std::move(n)), calls(c) {}
        void assemble(di::Container&) override { calls.push_back("assemble " + name); }
        void loaded(di::Resolver&) override { calls.push_back("loaded " + name); }
        std::string name;
        // A reference to the test's vector, which outlives the assembler.
        std::vector<std::string>& calls;
    };
    di::Container container;
    std::vector<std::unique_ptr<di::Assembly>> list;
    list.push_back(std::make_unique<Recording>("a", calls));
    list.push_back(std::make_unique<Recording>("b", calls));
    // Constructing the assembler runs both phases, so the calls can be checked right after.
    di::Assembler assembler(std::move(list), container);
    EXPECT_EQ(calls, (std::vector<std::string>{"assemble a", "assemble b", "loaded a", "loaded b"}));
}
