/*
 * Registers and looks up services under one recursive mutex, so a factory may resolve other
 * services from inside a lookup on the same thread. A lookup reuses the shared instance for the
 * container scope, or the instance made earlier in the same outermost lookup for the graph scope;
 * otherwise it calls the factory anew. depth_ counts nested lookups, and graph_ is emptied when
 * the outermost one ends. Assembler runs every assembly's assemble before any loaded.
 */
#include "platform/di/Container.h"

namespace di {

ServiceEntry& Container::registerErased(std::type_index type, const std::string& name, ServiceEntry::Factory factory) {
    std::lock_guard lock(mutex_);
    // A second registration for the same type and name replaces the first, along with any shared
    // instance it held.
    auto entry = std::unique_ptr<ServiceEntry>(new ServiceEntry(std::move(factory), defaultScope_));
    auto& slot = entries_[Key(type, name)];
    slot = std::move(entry);
    return *slot;
}

std::shared_ptr<void> Container::resolveErased(std::type_index type, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(Key(type, name));
    if (found == entries_.end()) return nullptr;
    ServiceEntry& entry = *found->second;
    switch (entry.scope_) {
        case ObjectScope::container:
            if (entry.shared_) return entry.shared_;
            break;
        case ObjectScope::graph:
            if (auto it = graph_.find(found->first); it != graph_.end()) return it->second;
            break;
        case ObjectScope::transient:
            break;
    }
    // Copy the factory: a factory may re-register or remove while it runs.
    auto factory = entry.factory_;
    ++depth_;
    std::shared_ptr<void> instance;
    try {
        instance = factory(*this);
    } catch (...) {
        // A throwing factory still unwinds depth_, and the outermost lookup drops the graph
        // instances made so far.
        if (--depth_ == 0) graph_.clear();
        throw;
    }
    // Looked up again because the factory may have replaced or removed the entry. The instance is
    // cached only under the entry present now, and a null result is never cached.
    auto again = entries_.find(Key(type, name));
    if (again != entries_.end() && instance) {
        if (again->second->scope_ == ObjectScope::container) again->second->shared_ = instance;
        if (again->second->scope_ == ObjectScope::graph) graph_[again->first] = instance;
    }
    if (--depth_ == 0) graph_.clear();
    return instance;
}

void Container::removeAll() {
    std::map<Key, std::unique_ptr<ServiceEntry>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
        graph_.clear();
    }
    // Instances are released outside the lock: their destructors may look things up.
}

std::size_t Container::registrationCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

Assembler::Assembler(std::vector<std::unique_ptr<Assembly>> assemblies, Container& container)
    : assemblies_(std::move(assemblies)), container_(container) {
    for (auto& assembly : assemblies_) assembly->assemble(container_);
    for (auto& assembly : assemblies_) assembly->loaded(container_);
}

}  // namespace di
