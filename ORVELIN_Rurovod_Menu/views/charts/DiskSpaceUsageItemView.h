#pragma once

#include <QWidget>

#include "viewmodels/DiskFileSpaceUsageItem.h"

class ActivityIndicatorView;
class TextView;

// One legend row of the disk-usage panel: the category's dot and title, and its size, or
// a small spinner while the size text is empty.
class DiskSpaceUsageItemView : public QWidget {
    Q_OBJECT
public:
    explicit DiskSpaceUsageItemView(const IDiskFileSpaceUsageItem& item, QWidget* parent = nullptr);

    void setItem(const IDiskFileSpaceUsageItem& item);
    TextView* size() const { return size_; }
    ActivityIndicatorView* spinner() const { return spinner_; }

private:
    TextView* size_;
    ActivityIndicatorView* spinner_;
};
