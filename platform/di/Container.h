#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

namespace di {

enum class ObjectScope {
    graph,      // one instance per outermost lookup
    container,  // one instance per container (shared)
    transient,  // a new instance at every lookup
};

class Resolver {
public:
    virtual ~Resolver() = default;

    // The instance registered for T (and name), or null when nothing matches.
    template <class T>
    std::shared_ptr<T> resolve(const std::string& name = {}) {
        return std::static_pointer_cast<T>(resolveErased(std::type_index(typeid(T)), name));
    }

protected:
    virtual std::shared_ptr<void> resolveErased(std::type_index type, const std::string& name) = 0;
};

class ServiceEntry {
public:
    ServiceEntry& inObjectScope(ObjectScope scope) {
        scope_ = scope;
        return *this;
    }
    ObjectScope scope() const { return scope_; }

private:
    friend class Container;
    using Factory = std::function<std::shared_ptr<void>(Resolver&)>;
    ServiceEntry(Factory factory, ObjectScope scope) : factory_(std::move(factory)), scope_(scope) {}

    Factory factory_;
    ObjectScope scope_;
    std::shared_ptr<void> shared_;
};

// A dependency-injection container: one factory per service type and optional name.
class Container : public Resolver {
public:
    explicit Container(ObjectScope defaultScope = ObjectScope::graph) : defaultScope_(defaultScope) {}

    template <class T>
    ServiceEntry& registerService(std::function<std::shared_ptr<T>(Resolver&)> factory, const std::string& name = {}) {
        return registerErased(std::type_index(typeid(T)), name,
                              [factory = std::move(factory)](Resolver& r) -> std::shared_ptr<void> { return factory(r); });
    }

    // Drops every registration and the shared instances the container holds.
    void removeAll();

    std::size_t registrationCount() const;

protected:
    std::shared_ptr<void> resolveErased(std::type_index type, const std::string& name) override;

private:
    using Key = std::pair<std::type_index, std::string>;
    ServiceEntry& registerErased(std::type_index type, const std::string& name, ServiceEntry::Factory factory);

    ObjectScope defaultScope_;
    mutable std::recursive_mutex mutex_;
    std::map<Key, std::unique_ptr<ServiceEntry>> entries_;
    // Instances of the graph scope made during the current outermost lookup.
    std::map<Key, std::shared_ptr<void>> graph_;
    int depth_ = 0;
};

class Assembly {
public:
    virtual ~Assembly() = default;
    virtual void assemble(Container& container) = 0;
    virtual void loaded(Resolver& resolver) { (void)resolver; }
};

// Applies assemblies in their order: every assemble first, then every loaded.
class Assembler {
public:
    Assembler(std::vector<std::unique_ptr<Assembly>> assemblies, Container& container);
    Container& resolver() { return container_; }

private:
    std::vector<std::unique_ptr<Assembly>> assemblies_;
    Container& container_;
};

}  // namespace di
