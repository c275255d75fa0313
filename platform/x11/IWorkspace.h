#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>

#include "platform/combine/Publisher.h"
#include "platform/applications/ApplicationLookup.h"

// An application's icon, read from its files only when asked, and never on the main
// thread: the files may hang. Empty when the application names none.
using IconLoader = std::function<std::optional<QImage>()>;

// An application as the workspace reports it when it comes to the front.
struct RunningApplication {
    std::string name;                          // the executable's file name
    std::optional<std::string> executableURL;  // the process's executable
    std::optional<std::string> bundleURL;      // its desktop entry (.desktop file)
    IconLoader icon;                           // the desktop entry's icon, largest size

    bool operator==(const RunningApplication& other) const {
        return name == other.name && executableURL == other.executableURL && bundleURL == other.bundleURL;
    }
};

// The front application's own window came to the front again, with no other application
// in between: restored after no window was at the front, or the focus moved to another of
// its windows. No activation (the application's span goes on), but what is shown changed.
struct FrontWindowChange {};

// Activation notifications of the desktop, on the main thread, sent at once; what the
// application is comes from the lookup thread later. A notification whose window belongs
// to no known process carries no application.
class IWorkspace {
public:
    virtual ~IWorkspace() = default;
    virtual combine::Publisher<ActivatedApplication> didActivateApplication() = 0;
    // On the main thread, at once. Layers that cannot tell send nothing.
    virtual combine::Publisher<FrontWindowChange> didChangeFrontWindow() {
        return combine::Publisher<FrontWindowChange>(
            [](const combine::Publisher<FrontWindowChange>::Handler&) { return combine::AnyCancellable(); });
    }
    // False where the front application cannot be known (Wayland): no notification comes.
    virtual bool isSupported() const = 0;
    // The application at the front now, looked up at start-up so that the first span is
    // its own; none where nothing is at the front, or where the layer reports it by itself
    // as its first notification. Taken as known: its window coming to the front again is no
    // new activation. Asked again while the same application is in front, the same lookup.
    virtual ActivatedApplication frontApplication() { return nullptr; }
};
