#pragma once

#include <QColor>
#include <QObject>
#include <QRect>
#include <memory>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

namespace x11 {

// The colour an XEmbed tray asks its icons to draw in: the foreground of
// _NET_SYSTEM_TRAY_COLORS on the window of the tray manager (the owner of the selection
// _NET_SYSTEM_TRAY_S<screen>), read again when the property changes or another manager
// takes the selection. On its own connection, read on the main thread.
class TrayColors : public QObject {
    Q_OBJECT
public:
    TrayColors();
    ~TrayColors() override;

    bool isSupported() const { return connection_ != nullptr; }
    // The manager's foreground; none when no manager sets the property.
    std::optional<QColor> foreground() const { return foreground_; }
    // The median luminance (0 dark to 1 light) of the outermost ring of pixels of a
    // rectangle of the screen (display pixels): what shows around an icon drawn there.
    std::optional<double> luminanceAround(const QRect& rect);

    // The 12 cardinals of the property (foreground, error, warning, success; 16-bit
    // channels): the foreground, or none when there are too few.
    static std::optional<QColor> foregroundOf(const std::uint32_t* values, std::size_t count);

signals:
    // The foreground changed, or another manager came.
    void changed();

private:
    void readEvents();
    void followManager();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0, colors_ = 0, manager_ = 0;
    std::uint32_t owner_ = 0;
    std::optional<QColor> foreground_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace x11
