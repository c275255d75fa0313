#pragma once

#include <functional>
#include <string>
#include <vector>

#include "viewmodels/ObservableObject.h"

// Counts the announcements of a view model; optionally records what a reader sees at each.
class ChangeCounter {
public:
    explicit ChangeCounter(ObservableObject& object, std::function<std::string()> read = {}) {
        handle_ = object.objectWillChange().sink([this, read](const ObjectChange&) {
            ++count;
            if (read) seen.push_back(read());
        });
    }
    int count = 0;
    std::vector<std::string> seen;

private:
    combine::AnyCancellable handle_;
};
