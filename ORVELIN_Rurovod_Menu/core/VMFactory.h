#pragma once

// Makes the view models the views ask for, each with its services looked up in the
// container; stateless, one per coordinator, handed to every view.
class VMFactory {
public:
    VMFactory() = default;
};
