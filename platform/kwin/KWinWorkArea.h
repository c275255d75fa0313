#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QRect>
#include <QTemporaryFile>
#include <vector>

class QDBusPendingCallWatcher;

// The work area of every screen as KWin itself computes it (what its panels leave free),
// which KWin 6 no longer publishes to X11 clients as _NET_WORKAREA. A small script loaded
// into KWin over D-Bus reports it at once and again whenever a screen, the desktop or a
// dock changes; only calls from KWin's own bus connection are taken. Every bus call is
// asynchronous: until the first report there are no screens, and the caller keeps to what
// the X server tells. Outside a Wayland session, or without KWin on the bus, it stays empty.
class KWinWorkArea : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.orvelin.RurovodMenu.KWinWorkArea")
public:
    // In KWin's own (logical) coordinates.
    struct Screen {
        QRect geometry;
        QRect workArea;
        bool operator==(const Screen&) const = default;
    };

    struct Report {
        std::vector<Screen> screens;
        std::vector<QRect> docks;  // the panels' windows, which may reach past the area
        bool operator==(const Report&) const = default;
    };

    explicit KWinWorkArea(QDBusConnection session = QDBusConnection::sessionBus());
    ~KWinWorkArea() override;

    const std::vector<Screen>& screens() const { return report_.screens; }
    const std::vector<QRect>& docks() const { return report_.docks; }
    // The script's report: one "x y width height x y width height" line per screen, its
    // geometry and then its work area, and one "dock x y width height" line per panel.
    // Nothing when any line is malformed.
    static Report parse(const QString& report);

    static KWinWorkArea& shared();

signals:
    void changed();

public slots:
    Q_SCRIPTABLE void workAreasChanged(const QString& report);

private:
    void load(const QString& kwinOwner);
    void unloadScript();

    QDBusConnection session_;
    QString kwinOwner_;
    QTemporaryFile script_;
    bool loaded_ = false;
    Report report_;
};
