#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "platform/combine/Publisher.h"

// An application as the workspace reports it when it comes to the front.
struct RunningApplication {
    std::string name;                          // the executable's file name
    std::optional<std::string> executableURL;  // the process's executable
    std::optional<std::string> bundleURL;      // its desktop entry (.desktop file)
    std::optional<QImage> icon;                // the desktop entry's icon, largest size

    bool operator==(const RunningApplication& other) const {
        return name == other.name && executableURL == other.executableURL && bundleURL == other.bundleURL;
    }
};

// Activation notifications of the desktop, on the main thread. A notification whose
// window belongs to no known process carries no application.
class IWorkspace {
public:
    virtual ~IWorkspace() = default;
    virtual combine::Publisher<std::optional<RunningApplication>> didActivateApplication() = 0;
    // False where the front application cannot be known (Wayland): no notification comes.
    virtual bool isSupported() const = 0;
    // The application at the front now, looked up once at start-up so that the first span
    // is its own; none where nothing is at the front, or where the layer reports it by
    // itself as its first notification. Taken as known: its window coming to the front
    // again is no new activation.
    virtual std::optional<RunningApplication> frontApplication() { return std::nullopt; }
};
