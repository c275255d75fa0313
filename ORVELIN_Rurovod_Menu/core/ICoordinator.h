/*
 * Interface for an object that is set going by calling start.
 */
#pragma once

class ICoordinator {
public:
    virtual ~ICoordinator() = default;
    virtual void start() = 0;
};
