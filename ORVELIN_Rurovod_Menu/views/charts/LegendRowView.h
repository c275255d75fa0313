#pragma once

#include <QColor>
#include <QWidget>

class TextView;

// One legend row of a chart card: the dot in the row's colour, the title, a flexible
// space and the value (medium 12), whose changes fade in over 0.1 s.
class LegendRowView : public QWidget {
    Q_OBJECT
public:
    LegendRowView(const QColor& dotColor, const QString& title, QWidget* parent = nullptr);

    void setValue(const QString& value);
    TextView* value() const { return value_; }

private:
    TextView* value_;
};
