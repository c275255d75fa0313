#pragma once

#include <vector>

#include "platform/combine/PassthroughSubject.h"
#include "sampling/FoundFileCategoryType.h"
#include "sampling/OVFoundFileCategory.h"

// Totals the large, long-unchanged files of the internal disk per category, on request.
class IFileCategorization {
public:
    virtual ~IFileCategorization() = default;
    // Seven totals in the order of allFoundFileCategoryTypes() once per finished search,
    // or an empty list when the search failed; sent off the main thread.
    virtual combine::PassthroughSubject<std::vector<FoundFileCategoryPtr>>& didFoundFileCategories() = 0;
    // Starts a search; its bound date is taken now.
    virtual void start() = 0;
    // Stops a running search; it then publishes nothing.
    virtual void stop() = 0;
};
